# Two commands for a shop's technician:
#   make run   builds the programs into dist/ and starts the back office
#   make test  builds everything and runs every test, on the file and on a private PostgreSQL server
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build install run test bench clean

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

install: build
	cmake --install $(BUILD)

run: install
	./dist/Storvane

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) --output-on-failure --timeout 600
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ../scripts/test-server ctest -j $(JOBS) --output-on-failure --timeout 600

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD)-bench dist
