# Compiler settings shared by every target of the project.

find_program(TALVORIN_CCACHE ccache)
if(TALVORIN_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${TALVORIN_CCACHE}")
endif()

add_library(talvorin_options INTERFACE)
target_compile_options(talvorin_options INTERFACE -Wall -Wextra -Wpedantic -Werror)
# Qt's moc output and coroutine frames trip this one without any fault of ours.
target_compile_options(talvorin_options INTERFACE -Wno-error=deprecated-declarations)

if(TALVORIN_SANITIZE)
  set(TALVORIN_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${TALVORIN_SANITIZER_FLAGS})
  add_link_options(${TALVORIN_SANITIZER_FLAGS})
endif()

# Apply the project's warnings (as errors) to one of our own targets.
function(talvorin_target target)
  target_link_libraries(${target} PRIVATE talvorin_options)
endfunction()
