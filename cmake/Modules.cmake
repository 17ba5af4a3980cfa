# scrubla_module(LIB [EXCLUDE file.cpp...] [DEPS lib...])
# Builds every .cpp of the calling folder (but the EXCLUDEd ones) into the static library
# LIB (engine folders are eng_*, sdk folders sdk_*, game folders scr_*). Headers are
# included by their path under src/:
#     #include "engine/core/GameObject.h"
# and a module sees only its own folder's headers and those of the modules it lists in
# DEPS (and theirs): each gets an include folder of its own in the build tree that holds
# nothing but a link to its source folder, so an include of a module that is not among
# its dependencies does not compile. cmake/CheckLayers.cmake (ctest layers.include_graph)
# also refuses an include that runs up the layers or across to an undeclared sibling.
function(scrubla_module name)
  cmake_parse_arguments(M "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x IN LISTS M_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# scrubla_tests(NAME [GAME] [DEPS lib...] [ENV var=value...])
# One GoogleTest binary test_NAME from every .cpp of the calling folder; each test case
# becomes a ctest entry. SCRUBLA_SOURCE_DIR and SCRUBLA_BUILD_DIR are defined for
# fixtures and built content (SCRUBLA_BUILD_DIR "/content"). GAME: tests of the game's
# folders, each run in a game context of its own (tests/support/GameSession.cpp).
# A test sees the headers of the modules it links and tests/ (support/, fixtures).
function(scrubla_tests name)
  cmake_parse_arguments(T "GAME" "" "DEPS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources OR NOT GTest_FOUND)
    return()
  endif()
  if(T_GAME)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/support/GameSession.cpp)
    list(APPEND T_DEPS scr_shared)
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE
    SCRUBLA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SCRUBLA_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(test_${name} content)
  include(GoogleTest)
  gtest_discover_tests(test_${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;${T_ENV}")
endfunction()
