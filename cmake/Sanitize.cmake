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
  # programs that load them; it lies outside the loader's path, so every binary names its folder.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                  OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(asan_runtime_folder ${asan_runtime} DIRECTORY)
  add_link_options(${ZROCR_SANITIZE_FLAGS} -shared-libsan -Wl,-rpath,${asan_runtime_folder})
endif()
