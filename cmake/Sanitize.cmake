# The AddressSanitizer + UndefinedBehaviorSanitizer variant (scripts/sanitize.sh), built
# with clang in a build folder of its own. Every target is instrumented, and carries
# libFuzzer's coverage hooks so that the fuzz harnesses can also be linked with libFuzzer.
option(ZROCR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (clang)" OFF)
if(ZROCR_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZROCR_SANITIZE needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  set(ZROCR_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${ZROCR_SANITIZE_FLAGS} -fsanitize=fuzzer-no-link)
  # Our own shared libraries (webreq, scribon, Helmclient) share one runtime with the
  # programs that load them.
  add_link_options(${ZROCR_SANITIZE_FLAGS} -shared-libsan)
endif()
