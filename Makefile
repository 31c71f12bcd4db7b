# The two set-up commands of the README.
#   make demo   print a sample card to the simulated printer
#   make test   build everything and run every test
PRESET ?= default
JOBS ?= $(shell nproc)
# Most tests wait (for the simulated printer, time-outs, other processes): more of them run at
# once than there are processors.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 3 )))

.PHONY: demo test deps build

deps:
	@tools/setup/ensure-packages

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(TEST_JOBS)

demo: build
	build/$(PRESET)/bin/v820 demo
