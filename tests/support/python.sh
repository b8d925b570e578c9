# Sourced by the shell tests: the system's Python first, not whatever a version manager's shim
# puts first on the PATH (the CTest Python tests are found the same way).
python3=$(command -v /usr/bin/python3 || command -v python3)
