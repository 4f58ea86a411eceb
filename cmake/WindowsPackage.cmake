# The Windows zip, varnex-VERSION-win64.zip: the two programs, the Qt DLLs
# and plugins they load, the MinGW runtime, and a readme. `cmake --build
# build-windows --target package-zip` makes it in the build folder.
