# till_library(<name> [SUBDIRS ...] [EXCLUDE ...] [DEPS ...]) builds every .cpp/.h of the
# calling folder, and of the named sub-folders, into one static library.
function(till_library name)
  cmake_parse_arguments(TL "" "" "SUBDIRS;EXCLUDE;DEPS" ${ARGN})
  set(_src)
  foreach(_dir . ${TL_SUBDIRS})
    file(GLOB _found CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.h)
    list(APPEND _src ${_found})
  endforeach()
  foreach(_ex ${TL_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_ex})
  endforeach()
  if(NOT _src)
    set(_src ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${TL_DEPS})
endfunction()

# The libraries every test and tool links against, highest first.
set(TILL_ALL_LIBS till_app till_exchange till_backoffice till_restaurant till_sale till_ui
    till_data till_platform CACHE INTERNAL "")
