"""The listening-test kit of `trevask-cli sweep --kit` in a real browser: headless Chromium, driven
through its DevTools pipe, opens kit/index.html from file://, each stimulus's audio element loads an
existing file of the kit, the answers typed and clicked on the page come back in the CSV file the
page saves, and the language switch changes the page's texts.

Usage: kit_in_browser.py TREVASK_CLI [CHROMIUM]. Exits 77 (skipped) when Chromium is absent."""
import csv
import fcntl
import io
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import wave

SKIP = 77


class Browser:
    """Chromium with --remote-debugging-pipe: JSON messages ending in NUL on its fds 3 and 4."""

    def __init__(self, chromium, profile):
        to_child, self.write_end = os.pipe()
        self.read_end, from_child = os.pipe()
        # Out of the way of 3 and 4, which the child's ends become.
        high = [fcntl.fcntl(fd, fcntl.F_DUPFD, 100) for fd in (to_child, from_child)]
        os.close(to_child)
        os.close(from_child)
        to_child, from_child = high

        def fds():
            os.dup2(to_child, 3)
            os.dup2(from_child, 4)

        self.process = subprocess.Popen(
            [chromium, "--headless=new", "--disable-gpu", "--no-sandbox", "--no-first-run",
             "--remote-debugging-pipe", f"--user-data-dir={profile}", "--disable-background-networking",
             "--autoplay-policy=no-user-gesture-required", "--mute-audio", "about:blank"],
            pass_fds=(3, 4), preexec_fn=fds,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_child)
        os.close(from_child)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def send(self, method, params=None, session=None, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.write_end, json.dumps(message).encode() + b"\0")
        deadline = time.time() + timeout
        while time.time() < deadline:
            while b"\0" not in self.buffer:
                chunk = os.read(self.read_end, 1 << 16)
                if not chunk:
                    raise RuntimeError("the browser closed its pipe")
                self.buffer += chunk
            raw, self.buffer = self.buffer.split(b"\0", 1)
            reply = json.loads(raw)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]
            self.events.append(reply)
        raise RuntimeError(f"{method}: no answer")

    def close(self):
        try:
            self.send("Browser.close", timeout=5)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def evaluate(browser, session, expression):
    result = browser.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                               "returnByValue": True}, session)
    if "exceptionDetails" in result:
        raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
    return result["result"].get("value")


def write_speechlike(path, rate=8000, seconds=1.6):
    """A voiced sound whose pitch and formant glide, with pauses, so that the measures have
    something to compare."""
    samples = []
    for n in range(int(rate * seconds)):
        t = n / rate
        envelope = max(0.0, math.sin(2 * math.pi * 1.3 * t)) ** 0.5
        f0 = 120 + 40 * math.sin(2 * math.pi * 0.7 * t)
        v = sum(math.sin(2 * math.pi * k * f0 * t) / k * (1.5 if abs(k * f0 - 700 - 300 * t) < 150 else 0.4)
                for k in range(1, 20) if k * f0 < rate / 2)
        samples.append(int(max(-32000, min(32000, 6000 * envelope * v))))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(struct.pack(f"<{len(samples)}h", *samples))


def main():
    cli = sys.argv[1]
    chromium = sys.argv[2] if len(sys.argv) > 2 else (shutil.which("chromium") or "/usr/bin/chromium")
    if not os.path.exists(chromium):
        print(f"no Chromium at {chromium}: skipped")
        return SKIP
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
            print("FAILED:", what)

    with tempfile.TemporaryDirectory() as tmp:
        speech = os.path.join(tmp, "speech.wav")
        write_speechlike(speech)
        out = os.path.join(tmp, "sweep")
        env = dict(os.environ, LC_ALL="en_US.UTF-8")
        env.pop("LANGUAGE", None)
        run = subprocess.run([cli, "sweep", speech, "-o", out, "--lengths", "16,64",
                              "--modes", "magnitude-random-phase,phase-unit-magnitude", "--kit", "--kit-seed", "5"],
                             capture_output=True, text=True, env=env)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            return 1
        kit = os.path.join(out, "kit")
        check(not os.path.exists(os.path.join(kit, "key.csv")), "the key is not in the kit")
        with open(os.path.join(out, "key.csv"), newline="") as f:
            key = list(csv.DictReader(f))
        names = [row["blind"] for row in key]
        check(names == ["01.wav", "02.wav", "03.wav", "04.wav"], f"blind names {names}")
        check([row["mode"] + row["length_ms"] for row in key] != ["magnitude-random-phase16", "magnitude-random-phase64",
              "phase-unit-magnitude16", "phase-unit-magnitude64"], "the order is shuffled")
        for row in key:
            with open(os.path.join(kit, row["blind"]), "rb") as a, open(os.path.join(out, row["stimulus"]), "rb") as b:
                check(a.read() == b.read(), f"{row['blind']} is a copy of {row['stimulus']}")

        downloads = os.path.join(tmp, "downloads")
        os.mkdir(downloads)
        browser = Browser(chromium, os.path.join(tmp, "profile"))
        try:
            browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
            page = "file://" + os.path.join(kit, "index.html")
            target = browser.send("Target.createTarget", {"url": page})["targetId"]
            session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
            deadline = time.time() + 30
            loaded = f"location.href === {json.dumps(page)} && document.readyState === 'complete'"
            while not evaluate(browser, session, loaded) and time.time() < deadline:
                time.sleep(0.1)
            check(evaluate(browser, session, "location.protocol") == "file:", "opened from file://")
            # English, as the program's language was when the kit was made.
            check(evaluate(browser, session, "document.getElementById('title').textContent") == "Listening test",
                  "English title")

            # Every trial's audio element names a file of the kit, which the browser loads and decodes.
            audio = evaluate(browser, session, """
                Promise.all([...document.querySelectorAll('.trial')].map(trial => new Promise(done => {
                  const a = trial.querySelector('audio');
                  const report = () => done({name: trial.dataset.name, src: a.src, duration: a.duration,
                                             error: a.error ? a.error.code : 0});
                  if (a.readyState >= 1 || a.error) report();
                  else { a.addEventListener('loadedmetadata', report); a.addEventListener('error', report);
                         a.load(); }
                })))""")
            check([a["name"] for a in audio] == names, f"trials in the key's order: {audio}")
            for a in audio:
                path = a["src"].removeprefix("file://")
                check(os.path.dirname(path) == kit and os.path.isfile(path), f"{a['src']} is a file of the kit")
                check(a["error"] == 0 and abs(a["duration"] - 1.6) < 0.01, f"{a['name']} plays: {a}")

            # Answers: a rating for three, a transcription with a comma and quotes for the first.
            answers = {0: ("4", 'one, "two"'), 1: ("2", ""), 3: ("5", "это речь")}
            evaluate(browser, session, "document.getElementById('listener').value = 'P7'")
            for i in range(len(names)):
                check(evaluate(browser, session, f"document.querySelector('.trial.current').id") == f"trial-{i}",
                      f"trial {i} shown")
                if i in answers:
                    rating, text = answers[i]
                    evaluate(browser, session, f"document.getElementById('rating-{i}-{rating}').click()")
                    if text:
                        evaluate(browser, session, f"""(() => {{ const box = document.getElementById('typed-{i}');
                            box.value = {json.dumps(text)}; box.dispatchEvent(new Event('input')); }})()""")
                evaluate(browser, session, "document.getElementById('next').click()")
            check(evaluate(browser, session, "document.getElementById('answered').textContent") == "Answered: 3 of 4",
                  "answered count")
            evaluate(browser, session, "document.getElementById('lang-ru').click()")
            check(evaluate(browser, session, "document.getElementById('save').textContent") == "Сохранить ответы",
                  "the switch turns the page Russian")
            evaluate(browser, session, "document.getElementById('save').click()")
            saved = os.path.join(downloads, "answers-P7.csv")
            deadline = time.time() + 20
            while not os.path.exists(saved) and time.time() < deadline:
                time.sleep(0.1)
            check(os.path.exists(saved), f"the answers were downloaded: {os.listdir(downloads)}")
            if os.path.exists(saved):
                with open(saved, encoding="utf-8-sig", newline="") as f:
                    rows = list(csv.DictReader(f))
                expected = [{"listener": "P7", "stimulus": name, "rating": answers.get(i, ("", ""))[0],
                             "transcription": answers.get(i, ("", ""))[1]} for i, name in enumerate(names)]
                check(rows == expected, f"answers {rows}")
                shown = evaluate(browser, session, "document.getElementById('csv').value")
                check(list(csv.DictReader(io.StringIO(shown))) == expected, "the CSV shown on the page")
        finally:
            browser.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
