# The OCR module of zrocr-services: Tesseract for recognition, libcrypto for signatures.
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
target_sources(zrocr-services PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OcrModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OcrModuleCards.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OcrModuleEngines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OcrModuleHanRetry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OcrModuleLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OcrModulePreparation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OcrModuleProtocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OcrModulePunctuation.cpp)
target_link_libraries(zrocr-services PRIVATE PkgConfig::TESSERACT PkgConfig::LIBCRYPTO zrpicturebounds)
