# Compiler and linker settings that every target of the project shares.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
set(CMAKE_INSTALL_RPATH "$ORIGIN")

add_compile_options(-Wall -Wextra -Werror -fno-semantic-interposition)

# A release build is optimised at -O3 whatever CMAKE_CXX_FLAGS_RELEASE its folder was configured with: the option comes
# after those flags on the compile line, and the last -O of a line is the one that holds. Its calls into the other
# library and into the standard library jump through the global offset table, without a stop in the procedure linkage
# table.
add_compile_options("$<$<CONFIG:Release>:-O3;-fno-plt>")

# GCC's generic tuning clears any object above 32 bytes with a string store, whose start costs more than the whole
# clear of the small values that evaluations return (a surface's derivatives: 240 bytes). Up to 256 bytes they are
# cleared by plain stores, above by the library's memset.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-mmemset-strategy=unrolled_loop:256:noalign,libcall:-1:noalign>)
endif()

if(ZIM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_program(ZIM_CCACHE ccache)
if(ZIM_CCACHE)
  # ccache takes precompiled headers only under these two settings.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${ZIM_CCACHE})
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-fpch-preprocess>)
endif()

find_program(ZIM_MOLD mold)
if(ZIM_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

find_package(Eigen3 3.4 REQUIRED NO_MODULE)
