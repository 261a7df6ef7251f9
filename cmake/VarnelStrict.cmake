# One place for the project's compiler strictness; every target links varnel_strict.
add_library(varnel_strict INTERFACE)
target_compile_definitions(varnel_strict INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_FOREACH
  QT_USE_QSTRINGBUILDER)
target_compile_options(varnel_strict INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
if(VARNEL_WERROR)
  target_compile_options(varnel_strict INTERFACE -Werror)
endif()

if(VARNEL_SANITIZE)
  add_compile_options(-fsanitize=${VARNEL_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${VARNEL_SANITIZE})
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()
