# cmake -DQUORIX_PCH_FILE=<header.gch> -DQUORIX_CXX=<compiler>[|<launcher>] -DQUORIX_BUILD_DIR=<dir>
#       -DQUORIX_SOURCE_DIR=<dir> -P QuorixPchSum.cmake
# Writes <header.gch>.sum, which ccache hashes instead of the precompiled header itself
# (CCACHE_PCH_EXTSUM). The sum is that of what the header is made from: the compiler, its
# flags (<header.gch>.flags) and every file the header reads (<header.gch>.inputs, the
# compiler's -M list), by path and content, paths under the build directory or the
# checkout relative to it. gcc writes different bytes for the same header at every build,
# so a checksum of the bytes would make every object compiled against it a miss in each
# new clone; the same inputs make the same sum everywhere. What was hashed is kept in
# <header.gch>.sum.inputs.
function(relative out path)
  foreach(root build source)
    if(root STREQUAL "build")
      set(dir ${QUORIX_BUILD_DIR})
    else()
      set(dir ${QUORIX_SOURCE_DIR})
    endif()
    string(FIND "${path}/" "${dir}/" at)
    if(at EQUAL 0)
      file(RELATIVE_PATH path ${dir} ${path})
      set(path "<${root}>/${path}")
      break()
    endif()
  endforeach()
  set(${out} ${path} PARENT_SCOPE)
endfunction()

set(inputs "")
string(REPLACE "|" ";" programs "${QUORIX_CXX}")
foreach(program ${programs})
  file(SHA256 ${program} sum)
  string(APPEND inputs "compiler ${sum}\n")
endforeach()
file(STRINGS ${QUORIX_PCH_FILE}.flags flags)
foreach(flag ${flags})
  if(flag MATCHES "^-I(.*)")
    relative(dir ${CMAKE_MATCH_1})
    set(flag "-I${dir}")
  endif()
  string(APPEND inputs "flag ${flag}\n")
endforeach()

file(READ ${QUORIX_PCH_FILE}.inputs deps)
string(REGEX REPLACE "\\\\\n" " " deps "${deps}")
string(REGEX REPLACE "^[^:]*:" "" deps "${deps}")
string(REGEX REPLACE "[ \t\n]+" ";" deps "${deps}")
foreach(dep ${deps})
  if(NOT IS_ABSOLUTE ${dep})
    get_filename_component(dep ${dep} ABSOLUTE BASE_DIR ${QUORIX_BUILD_DIR})
  endif()
  file(SHA256 ${dep} sum)
  relative(name ${dep})
  string(APPEND inputs "${name} ${sum}\n")
endforeach()
# What was hashed stays beside the sum, to compare when two builds' sums differ.
file(WRITE ${QUORIX_PCH_FILE}.sum.inputs "${inputs}")
string(SHA256 sum "${inputs}")
file(WRITE ${QUORIX_PCH_FILE}.sum.tmp "${sum}\n")
file(RENAME ${QUORIX_PCH_FILE}.sum.tmp ${QUORIX_PCH_FILE}.sum)
