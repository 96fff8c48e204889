# Build-time settings of the application. Each is a cache variable, so a build can supply its own
# values (cmake -DbackendServerURL=...); the header generated from them is the only place they live.
set(backendApplicationId "u8jzPde0IgxLd6GncfBAepfJBd0Kh8oOOL8dKLzd" CACHE STRING
    "Backend application identifier (40 letters and digits)")
set(backendClientKey "ocJ2isAjIhKtJ0RlgLKOmxgJTeKdNnFRIBXuDL7D" CACHE STRING
    "Backend client key (40 letters and digits); never printed")
set(backendServerURL "http://127.0.0.1:1337/1/" CACHE STRING
    "Backend server address: an absolute http(s) URL whose path is /1/")
set(termsOfUseURL "https://wallpapers.example.com/terms" CACHE STRING "Terms-of-use web page")
set(instructionsURL "https://wallpapers.example.com/instructions" CACHE STRING "Instructions web page")
set(liveWallpapersStoreURL "https://apps.example.com/app/live-wallpapers/id1000000001" CACHE STRING
    "Store page of the live-wallpapers app")
set(shareText "Check out this wallpaper app: https://apps.example.com/app/wallpapers/id1000000000" CACHE STRING
    "Text shared by the settings screen, with a store link")
set(supportEmailAddress "support@wallpapers.example.com" CACHE STRING "Support e-mail address")

foreach(setting backendApplicationId backendClientKey)
    string(LENGTH "${${setting}}" length)
    if(NOT length EQUAL 40 OR NOT "${${setting}}" MATCHES "^[A-Za-z0-9]+$")
        message(FATAL_ERROR "${setting} must be 40 letters and digits")
    endif()
endforeach()
if(NOT backendServerURL MATCHES "^https?://[^/]+/1/$")
    message(FATAL_ERROR "backendServerURL must be an absolute http(s) URL whose path is /1/: ${backendServerURL}")
endif()

configure_file(${PROJECT_SOURCE_DIR}/cmake/AppSettings.h.in ${PROJECT_BINARY_DIR}/generated/app/AppSettings.h @ONLY)
add_library(wp_settings INTERFACE)
target_include_directories(wp_settings INTERFACE ${PROJECT_BINARY_DIR}/generated)
