# The settings that every target of this project shares. They are set for each target and never globally, so a project
# that adds this one as a sub-directory keeps its own.

function(vexa_configure_target target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow -Wundef>)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  if(PROJECT_IS_TOP_LEVEL)
    set_target_properties(${target} PROPERTIES
      COMPILE_WARNING_AS_ERROR ON
      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  endif()
  if(WIN32)
    target_compile_definitions(${target} PRIVATE NOMINMAX _WIN32_WINNT=0x0601)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

function(vexa_add_library target)
  add_library(${target} STATIC ${ARGN})
  vexa_configure_target(${target})
endfunction()

function(vexa_add_program target)
  add_executable(${target} ${ARGN})
  vexa_configure_target(${target})
endfunction()
