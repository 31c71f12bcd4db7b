# The set-up commands of the README.
#   make demo      print a sample card to the simulated printer
#   make test      build everything and run every test
#   make windows   build the Windows files (build/windows/bin) and run their tests under Wine
# and besides them:
#   make windows-pictures   the two programs' windows under Wine beside the stand-in's
PRESET ?= default
JOBS ?= $(shell nproc)
# Most tests wait (for the simulated printer, time-outs, other processes): more of them run at
# once than there are processors.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 3 )))

.PHONY: demo test deps build windows windows-pictures

deps:
	@tools/setup/ensure-packages

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(TEST_JOBS)

demo: build
	build/$(PRESET)/bin/v820 demo

# The Windows build runs the default build's build-time programs (the resource compiler and the
# picture generators).
windows: deps
	@tools/setup/ensure-windows
	cmake --preset default >/dev/null
	cmake --build --preset default --target v820_host_tools -j $(JOBS)
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)
	ctest --preset windows -j $(JOBS)

# The utility's main dialog and a status window of the Windows files under Wine with Xvfb, and
# the stand-in's of the same windows, as PNGs in PICTURES; both builds first, without tests.
PICTURES ?= windows-pictures
windows-pictures: build
	@tools/setup/ensure-windows
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)
	tools/windows-pictures $(PICTURES)
