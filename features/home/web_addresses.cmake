# The maker's web addresses that the More page and the about pages open are build settings:
#   TALVORIN_WEB_BASE   the web site, an https origin without a trailing slash (its legal pages
#                       and its home; by default the site that the texts name, TALVORIN_SITE);
#   TALVORIN_STORE_URL  the application's page in the store, an https address.
# Anything else is refused here, at configure time, and reaches the program through a generated
# header (features/home/web_addresses.h).
#
# include() it for talvorin_check_web_base() and talvorin_check_store_url(), or run it as a script:
#   cmake -DCHECK_WEB_BASE=<address> -P web_addresses.cmake
#   cmake -DCHECK_STORE_URL=<address> -P web_addresses.cmake

function(talvorin_check_web_base value)
  if(value MATCHES "^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:([1-9][0-9]*))?$")
    string(LENGTH "${CMAKE_MATCH_3}" port_length)
    if(NOT CMAKE_MATCH_3 OR (port_length LESS_EQUAL 5 AND CMAKE_MATCH_3 LESS_EQUAL 65535))
      return()
    endif()
  endif()
  message(FATAL_ERROR "TALVORIN_WEB_BASE \"${value}\" is not an https origin without a trailing slash "
                      "(https://host or https://host:port)")
endfunction()

function(talvorin_check_store_url value)
  # No quotes, back slashes, blanks or user part: the address is compiled into a string literal.
  if(value MATCHES "^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(/[A-Za-z0-9._~/?&=%+-]*)?$")
    return()
  endif()
  message(FATAL_ERROR "TALVORIN_STORE_URL \"${value}\" is not an https address")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(DEFINED CHECK_WEB_BASE)
    talvorin_check_web_base("${CHECK_WEB_BASE}")
  endif()
  if(DEFINED CHECK_STORE_URL)
    talvorin_check_store_url("${CHECK_STORE_URL}")
  endif()
  return()
endif()

set(TALVORIN_WEB_BASE "https://${TALVORIN_SITE}" CACHE STRING
    "The maker's web site: an https origin without a trailing slash")
set(TALVORIN_STORE_URL "https://play.google.com/store/apps/details?id=ma.talvorin.mobile" CACHE STRING
    "The application's page in the store: an https address")
talvorin_check_web_base("${TALVORIN_WEB_BASE}")
talvorin_check_store_url("${TALVORIN_STORE_URL}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/features/home/web_addresses.h @ONLY CONTENT [=[#pragma once
// Generated from the build's cache values TALVORIN_WEB_BASE and TALVORIN_STORE_URL
// (features/home/web_addresses.cmake).
#define TALVORIN_WEB_BASE "@TALVORIN_WEB_BASE@"
#define TALVORIN_STORE_URL "@TALVORIN_STORE_URL@"
]=])
target_include_directories(talvorin_home PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
