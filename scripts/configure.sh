# The one configuration of build/release, which ./run.sh and ./test.sh share
# so that the second builds only what the first did not: warnings are errors
# in both. Sourced by run.sh and test.sh.

# configure_release FOLDER: configures FOLDER as the release build.
configure_release() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUVIK_WERROR=ON >/dev/null
}
