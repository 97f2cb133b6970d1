# A room of the program: a library whose headers are reached through doors in the build tree,
# one small header for each that includes the real one. A target sees a room's doors only when
# it links that room (the doors of what a room links come along), so an include of a header the
# target does not link is refused by the compiler: "No such file or directory".
#
#   pricelist_room(NAME SOURCES file.cpp... DOORS header.h... INSIDE header.h... LINKS room...)
#
# SOURCES and the headers are relative to the calling folder, and a header is included as
# "<that folder, from the project's root>/<header>". DOORS are the headers of those who link the
# room; INSIDE are headers of the room's own, which its own sources and the target
# NAME_inside (the room's tests) see. A room without sources is headers alone.
function(pricelist_room name)
  cmake_parse_arguments(PARSE_ARGV 1 room "" "" "SOURCES;DOORS;INSIDE;LINKS")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(doors ${PROJECT_BINARY_DIR}/doors/${name})
  set(inside ${PROJECT_BINARY_DIR}/doors/${name}_inside)
  foreach(kind doors inside)
    string(TOUPPER ${kind} key)
    foreach(header IN LISTS room_${key})
      file(CONFIGURE OUTPUT ${${kind}}/${folder}/${header}
           CONTENT "#include \"${CMAKE_CURRENT_SOURCE_DIR}/${header}\"\n")
    endforeach()
  endforeach()
  if(room_SOURCES)
    add_library(${name} STATIC ${room_SOURCES})
    target_include_directories(${name} PUBLIC ${doors})
    target_link_libraries(${name} PUBLIC ${room_LINKS})
    if(room_INSIDE)
      target_include_directories(${name} PRIVATE ${inside})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${doors})
    target_link_libraries(${name} INTERFACE ${room_LINKS})
  endif()
  if(room_INSIDE)
    add_library(${name}_inside INTERFACE)
    target_include_directories(${name}_inside INTERFACE ${inside})
    target_link_libraries(${name}_inside INTERFACE ${name})
  endif()
endfunction()
