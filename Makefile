# The price-list maker is a Windows program: here it is cross-compiled with mingw-w64 and runs
# and is tested under Wine (on an Xvfb when there is no display).
#
#   make run     install what is missing, build, start the program
#   make test    install what is missing, build, run every suite (native, ASan + UBSan, fuzz,
#                Win32 64- and 32-bit under Wine, the download); FUZZ_SECONDS (default 30 each)
#   make build   build $(BUILD)/native (the core and its tests), $(BUILD)/win and $(BUILD)/win32 (the
#                64- and 32-bit program pricelist.exe, the Win32 tests and the programs they start); make test
#                builds $(BUILD)/asan too, make dist the zip's own Release tree $(BUILD)/dist-win32
#   make fuzz    run the fuzz targets longer (FUZZ_SECONDS, default 300 each)
#   make faults  the long sweeps of faults: the real program frozen, killed and raced from outside
#                at every moment of a rebuild (scripts/faults.sh says how to choose)
#   make screenshot DPI=144   a picture of the program's window at that DPI
#   make bench   run the benchmarks: the core build natively, the real program under Wine
#                (make build compiles them, so make test fails when one does not compile)
#   make dist    the download for sellers: dist/pricelist-<version>.zip (the 32-bit program)
#   make season  a seller's season over one folder, the page edited in LibreOffice Writer between
#                rebuilds (tests/page/season.py, about a minute); its pictures in $(BUILD)/season
#
# Variables: BUILD (build tree, default build), DPI (default 96), JOBS (default: all CPUs),
# FUZZ_SECONDS, WIN_JOBS (Win32 tests at once within a suite, default 1), WIN_SUITES_AT_ONCE (1: the
# 64- and 32-bit Win32 suites one after the other, 2: side by side). docs/testing.md says where each
# suite's log is.

BUILD ?= build
DPI ?= 96
JOBS ?= $(shell nproc)
export BUILD DPI JOBS
# cmake --build runs make too: keep its output to the build lines
MAKEFLAGS += --no-print-directory

.PHONY: all deps build native win win32 asan test fuzz faults run screenshot dist season clean

all: build

deps:
	@scripts/deps.sh

build: deps
	@scripts/build.sh native win win32

native win win32 asan: deps
	@scripts/build.sh $@

test: deps
	@scripts/test.sh

fuzz: deps
	@scripts/fuzz.sh $${FUZZ_SECONDS:-300}

faults: deps
	@scripts/faults.sh

run: deps
	@scripts/build.sh win
	@scripts/run.sh

screenshot: deps
	@scripts/build.sh win
	@scripts/screenshot.sh $(DPI)

.PHONY: bench
bench: deps
	@scripts/bench.sh

dist: deps
	@scripts/dist.sh

season: deps
	@scripts/build.sh native
	@/usr/bin/python3 tests/page/season.py $(BUILD)/native/tests/native/make_page $(BUILD)/season

clean:
	rm -rf $(BUILD)
