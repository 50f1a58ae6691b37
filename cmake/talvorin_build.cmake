# Compiler settings shared by every target of the project.

find_program(TALVORIN_CCACHE ccache)
if(TALVORIN_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${TALVORIN_CCACHE}")
endif()

add_library(talvorin_options INTERFACE)
target_compile_options(talvorin_options INTERFACE -Wall -Wextra -Wpedantic -Werror)
# Qt's moc output and coroutine frames trip this one without any fault of ours.
target_compile_options(talvorin_options INTERFACE -Wno-error=deprecated-declarations)
# GCC's flow-based warnings come from its optimiser, which at -O2/-O3 inlines deeply enough
# (std::variant and std::optional moves, QString inside them, std::string appends) to report
# uninitialised reads, out-of-bounds accesses and overlapping copies that cannot happen. They
# stay warnings in the optimised builds, shown but not fatal; everything else, and these at
# -O0, remain errors.
set(TALVORIN_OPTIMISER_WARNINGS maybe-uninitialized array-bounds stringop-overflow stringop-overread restrict)
foreach(warning ${TALVORIN_OPTIMISER_WARNINGS})
  target_compile_options(talvorin_options INTERFACE
    "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release,RelWithDebInfo,MinSizeRel>>:-Wno-error=${warning}>")
endforeach()

if(TALVORIN_SANITIZE)
  set(TALVORIN_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${TALVORIN_SANITIZER_FLAGS})
  add_link_options(${TALVORIN_SANITIZER_FLAGS})
endif()

# Apply the project's warnings (as errors) to one of our own targets.
function(talvorin_target target)
  target_link_libraries(${target} PRIVATE talvorin_options)
endfunction()
