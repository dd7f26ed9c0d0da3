# zf_settings_folder(VAR PREFIX SYSCONFDIR): where an installation under PREFIX keeps its
# settings file, for the configuration folder SYSCONFDIR (GNUInstallDirs' CMAKE_INSTALL_SYSCONFDIR,
# relative to the prefix or absolute): PREFIX/SYSCONFDIR, but /SYSCONFDIR for the prefixes / and
# /usr and /SYSCONFDIR/opt/NAME for /opt/NAME. Used when installing, for the prefix given then
# (`cmake --install --prefix`); the program finds the folder by the same rule
# (platform::InstalledSettingsFolder).
function(zf_settings_folder var prefix sysconfdir)
  string(REGEX REPLACE "/+$" "" prefix "${prefix}")
  if(IS_ABSOLUTE "${sysconfdir}")
    set(folder "${sysconfdir}")
  elseif(prefix STREQUAL "" OR prefix STREQUAL "/usr")
    set(folder "/${sysconfdir}")
  elseif(prefix MATCHES "^/opt/.")
    set(folder "/${sysconfdir}${prefix}")
  else()
    set(folder "${prefix}/${sysconfdir}")
  endif()
  set(${var} "${folder}" PARENT_SCOPE)
endfunction()
