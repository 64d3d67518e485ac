# SPDX-License-Identifier: MIT
"""Firefox driven over its own WebDriver BiDi (--remote-debugging-port),
spoken over a websocket: Debian has no geckodriver, and this needs none.
A small client: scripts, navigation, keys, the window's size, and the
console's errors."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

import websocket

# A browser that reaches for the network finds it closed here.
QUIET_PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "app.update.enabled": False,
    "app.normandy.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "extensions.update.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
}
LISTENING = re.compile(r"WebDriver BiDi listening on (ws://\S+)")
KEYS = {"Escape": "\ue00c", "Enter": "\ue007", "Tab": "\ue004"}


class BidiError(Exception):
    pass


class Firefox:
    def __init__(self, timeout):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="lumo16-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            f.writelines(f"user_pref({json.dumps(k)}, {json.dumps(v)});\n" for k, v in QUIET_PREFERENCES.items())
        binary = shutil.which("firefox-esr") or shutil.which("firefox")
        self.process = subprocess.Popen([binary, "--headless", "--no-remote", "--profile", self.profile,
                                         "--remote-debugging-port", "0", "about:blank"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        address = self.listening_address()
        # Firefox refuses a websocket that names an origin.
        self.socket = websocket.create_connection(address + "/session", timeout=timeout, suppress_origin=True)
        self.next_id = 0
        self.errors = []  # the console's errors and the page's uncaught exceptions, as text
        self.call("session.new", capabilities={})
        self.call("session.subscribe", events=["log.entryAdded"])
        self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]

    def listening_address(self):
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            line = self.process.stderr.readline()
            if not line and self.process.poll() is not None:
                break
            found = LISTENING.search(line)
            if found:
                # The rest of its chatter must not fill the pipe and stop it.
                threading.Thread(target=self.process.stderr.read, daemon=True).start()
                return found.group(1)
        raise BidiError("Firefox did not start its WebDriver BiDi")

    def close(self):
        try:
            self.socket.close()
        finally:
            self.process.terminate()
            self.process.wait()
            self.process.stderr.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("type") == "event":
                self.event(message)
            elif message.get("id") == self.next_id:
                if message.get("type") == "error":
                    raise BidiError(f"{method}: {message.get('error')}: {message.get('message')}")
                return message["result"]

    def event(self, message):
        if message["method"] == "log.entryAdded" and message["params"].get("level") == "error":
            self.errors.append(message["params"].get("text", ""))

    def navigate(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def js(self, expression):
        """The value of a JavaScript expression (a promise is awaited)."""
        result = self.call("script.evaluate", expression=expression, target={"context": self.context},
                           awaitPromise=True)
        if result["type"] == "exception":
            raise BidiError(result["exceptionDetails"].get("text", "exception"))
        return plain(result["result"])

    def wait_until(self, what, expression):
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            if self.js(expression):
                return
            time.sleep(0.02)
        raise AssertionError("timed out waiting for " + what)

    def press(self, key):
        value = KEYS.get(key, key)
        self.call("input.performActions", context=self.context, actions=[
            {"type": "key", "id": "keyboard", "actions": [{"type": "keyDown", "value": value},
                                                         {"type": "keyUp", "value": value}]}])

    def element(self, element_id):
        """A reference to the element, for the commands that take one."""
        result = self.call("script.evaluate", expression=f"document.getElementById({json.dumps(element_id)})",
                           target={"context": self.context}, awaitPromise=False)
        return {"sharedId": result["result"]["sharedId"]}

    def click(self, element_id):
        """A real click, with the pointer in the element's middle."""
        self.call("input.performActions", context=self.context, actions=[
            {"type": "pointer", "id": "mouse", "actions": [
                {"type": "pointerMove", "x": 0, "y": 0, "origin": {"type": "element", "element": self.element(element_id)}},
                {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}])

    def set_files(self, element_id, paths):
        self.call("input.setFiles", context=self.context, element=self.element(element_id), files=paths)

    def bypass_cache(self, bypass):
        self.call("network.setCacheBehavior", cacheBehavior="bypass" if bypass else "default")

    def accessible(self, role, name):
        """How many nodes the accessibility tree has of that role and name."""
        found = self.call("browsingContext.locateNodes", context=self.context,
                          locator={"type": "accessibility", "value": {"role": role, "name": name}})
        return len(found["nodes"])

    def set_viewport(self, width, height, ratio=1):
        self.call("browsingContext.setViewport", context=self.context, viewport={"width": width, "height": height},
                  devicePixelRatio=ratio)


def plain(value):
    """A BiDi remote value as Python's."""
    kind = value["type"]
    if kind in ("undefined", "null"):
        return None
    if kind == "array":
        return [plain(v) for v in value["value"]]
    if kind == "object":
        return {k if isinstance(k, str) else plain(k): plain(v) for k, v in value["value"]}
    return value.get("value")
