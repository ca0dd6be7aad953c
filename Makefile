# Veyra — build, run and test.
#   make run    install what is missing, build, start a local homeserver with
#               demo users and open the desktop shell (or serve the web client)
#   make test   install, build and run every test suite
#   make bench  run the benchmarks
#   make package  build the Debian package of the desktop build (build/veyra_<version>_amd64.deb)
SHELL := /bin/bash
.DEFAULT_GOAL := help

DEMO_PORT ?= 8008
# The demo and `make build` point the client at the local homeserver, and at
# the app store, gateway and anonymous-browser stand-ins of `make run`, trusting the demo store's
# signing key (tools/app-signing; made on first use).
LOCAL_ENV := VEYRA_HOMESERVER_URL=http://127.0.0.1:$(DEMO_PORT) VEYRA_HOMESERVER_SERVER_NAME=localhost \
  VEYRA_STORE_URL=$${VEYRA_STORE_URL:-http://127.0.0.1:8091} VEYRA_GATEWAY_URL=$${VEYRA_GATEWAY_URL:-http://127.0.0.1:8092} \
  VEYRA_ANON_BROWSER_URL=$${VEYRA_ANON_BROWSER_URL:-http://127.0.0.1:8093} \
  VEYRA_STORE_SIGNING_KEYS=$${VEYRA_STORE_SIGNING_KEYS:-$$(node tools/app-signing/cli.mjs demo-public-key)}

.PHONY: help install build web typecheck shell test run bench package clean

help:
	@echo "make run | make test | make bench | make build | make package | make clean"

install:
	@bash tools/install-deps.sh

typecheck:
	@npx tsc --noEmit -p tsconfig.json

web: typecheck
	@$(LOCAL_ENV) node tools/build-web.mjs

# Shell settings come from the environment of the build on every configure.
# Local builds check for updates at the loopback stand-in of `make run`
# (tools/update-feed) unless VEYRA_LINUX_UPDATE_SERVER names another server;
# without VEYRA_UPDATER_PUBKEY no update can be installed. The page may also
# reach WebSocket services on loopback (the demo's SFU and remote browser)
# unless VEYRA_EXTRA_CONNECT_SOURCES says otherwise (empty: none).
shell:
	@cmake -S shell -B shell/build -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DVEYRA_UPDATE_SERVER="$${VEYRA_LINUX_UPDATE_SERVER:-http://127.0.0.1:8090}" \
	  -DVEYRA_UPDATER_PUBKEY="$${VEYRA_UPDATER_PUBKEY:-}" \
	  -DVEYRA_EXTRA_CONNECT_SOURCES="$${VEYRA_EXTRA_CONNECT_SOURCES-ws://127.0.0.1:*}" \
	  $${VEYRA_APP_IDENTIFIER:+-DVEYRA_APP_IDENTIFIER="$$VEYRA_APP_IDENTIFIER"} >/dev/null
	@cmake --build shell/build

build: install web shell

test: build
	@bash tools/run-tests.sh

run: build
	@$(LOCAL_ENV) node tools/demo.mjs --port $(DEMO_PORT)

bench: build
	@bash tools/run-bench.sh

# The desktop build as `make build` made it, as a Debian package.
package: build
	@bash tools/package/build-deb.sh

clean:
	rm -rf dist shell/build test-results .cache/e2e
