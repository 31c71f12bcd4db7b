# The two set-up commands of the README.
#   make demo   print a sample card to the simulated printer
#   make test   build everything and run every test
PRESET ?= default
JOBS ?= $(shell nproc)

.PHONY: demo test deps build

deps:
	@tools/setup/ensure-packages

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

demo: build
	build/$(PRESET)/bin/v820 demo
