# The cloud service's base address is one build setting: an https origin without a trailing
# slash (no path, query or user part). Only a test build may point it at a fake service on this
# machine, http://127.0.0.1:<port>; any other address is refused here, at configure time.
#
# include() it for talvorin_check_cloud_base(), or run it as a script:
#   cmake -DCHECK_VALUE=<address> -DCHECK_TESTS=<ON|OFF> -P cloud_base.cmake

function(talvorin_cloud_port_ok digits out)
  string(LENGTH "${digits}" length)
  if(length LESS_EQUAL 5 AND digits LESS_EQUAL 65535)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(talvorin_check_cloud_base value tests)
  if(value MATCHES "^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:([1-9][0-9]*))?$")
    if(NOT CMAKE_MATCH_3)
      return()
    endif()
    talvorin_cloud_port_ok("${CMAKE_MATCH_3}" ok)
    if(ok)
      return()
    endif()
  elseif(value MATCHES "^http://127\\.0\\.0\\.1:([1-9][0-9]*)$")
    talvorin_cloud_port_ok("${CMAKE_MATCH_1}" ok)
    if(ok AND tests)
      return()
    endif()
    if(ok)
      message(FATAL_ERROR "TALVORIN_CLOUD_BASE \"${value}\": plain http to this machine is for test builds "
                          "(TALVORIN_TESTS=ON) only")
    endif()
  endif()
  message(FATAL_ERROR "TALVORIN_CLOUD_BASE \"${value}\" is not an https origin without a trailing slash "
                      "(https://host or https://host:port)")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED CHECK_VALUE)
  talvorin_check_cloud_base("${CHECK_VALUE}" "${CHECK_TESTS}")
endif()
