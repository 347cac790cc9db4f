/*
 * Builds a blind listening test from a list of stimuli. KitOrder shuffles the stimulus indices
 * with a seeded generator. WriteListeningKit copies each stimulus into <folder>/kit under a
 * numbered name in that shuffled order, then writes the HTML page and key.csv, which maps each
 * blind name back to its description. KitPage fills the page template with the blind names, both
 * languages' texts and the starting language, all as JSON. KitDestinations must list exactly the
 * paths WriteListeningKit writes, so the two change together.
 */
#include "cli/listening_kit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/json_reading.h"
#include "cli/files.h"
#include "sound/synth_writer.h"

namespace fs = std::filesystem;

namespace {

// Each call advances state by a fixed odd constant and scrambles the sum with shifts and
// multiplies. All the arithmetic is unsigned 64-bit with defined wraparound, so a seed gives the
// same sequence on every platform.
uint64_t SplitMix(uint64_t& state)
{
    uint64_t x = (state += 0x9E3779B97F4A7C15ull);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The page's texts, by the names its script uses.
const std::pair<const char*, Msg> kPageTexts[] = {
    {"title", Msg::KitTitle},         {"intro", Msg::KitIntro},       {"listener", Msg::KitListener},
    {"stimulus", Msg::KitStimulusOf}, {"rating", Msg::KitRating},     {"typed", Msg::KitTranscription},
    {"previous", Msg::KitPrevious},   {"next", Msg::KitNext},         {"save", Msg::KitSave},
    {"answered", Msg::KitAnswered},   {"saved", Msg::KitSaved},
};

// The page; @NAMES@, @TEXTS@ and @LANG@ are replaced by JSON values.
constexpr const char* kPage = R"PAGE(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Trevask</title>
<style>
body { font-family: "DejaVu Sans", Arial, sans-serif; max-width: 44em; margin: 2em auto; padding: 0 1em; color: #222; }
header { display: flex; justify-content: space-between; align-items: baseline; }
.trial { display: none; border: 1px solid #bbb; border-radius: 6px; padding: 1em 1.2em; margin: 1em 0; }
.trial.current { display: block; }
audio { width: 100%; margin: 0.6em 0; }
fieldset { border: none; padding: 0; margin: 0.6em 0; }
label.rate { margin-right: 1.1em; white-space: nowrap; }
input[type=text] { width: 100%; box-sizing: border-box; padding: 0.3em; font-size: 1em; }
nav button, #save { font-size: 1em; padding: 0.3em 1em; margin: 0.3em 0.4em 0.3em 0; }
textarea { width: 100%; height: 8em; box-sizing: border-box; font-family: monospace; }
</style>
</head>
<body>
<header><h1 id="title"></h1>
<span><button id="lang-ru" type="button">RU</button> <button id="lang-en" type="button">EN</button></span></header>
<p id="intro"></p>
<p><label for="listener" id="listener-label"></label><br><input type="text" id="listener"></p>
<div id="trials"></div>
<nav><button id="previous" type="button"></button><button id="next" type="button"></button>
<span id="answered"></span></nav>
<p><button id="save" type="button"></button></p>
<p id="saved"></p>
<textarea id="csv" readonly hidden></textarea>
<script>
"use strict";
const NAMES = @NAMES@;
const TEXTS = @TEXTS@;
let lang = @LANG@;
let at = 0;
const answers = NAMES.map(() => ({ rating: "", text: "" }));

function t(key, ...args) {
  let s = TEXTS[lang][key];
  for (const a of args) s = s.replace("{}", a);
  return s;
}

function build() {
  const trials = document.getElementById("trials");
  NAMES.forEach((name, i) => {
    const trial = document.createElement("section");
    trial.className = "trial";
    trial.id = "trial-" + i;
    trial.dataset.name = name;
    const heading = document.createElement("h2");
    heading.className = "heading";
    const audio = document.createElement("audio");
    audio.controls = true;
    audio.preload = "metadata";
    audio.src = name;
    const rates = document.createElement("fieldset");
    const legend = document.createElement("legend");
    legend.className = "rating-label";
    rates.appendChild(legend);
    for (let r = 1; r <= 5; ++r) {
      const label = document.createElement("label");
      label.className = "rate";
      const input = document.createElement("input");
      input.type = "radio";
      input.name = "rating-" + i;
      input.value = String(r);
      input.id = "rating-" + i + "-" + r;
      input.addEventListener("change", () => { answers[i].rating = input.value; update(); });
      label.appendChild(input);
      label.appendChild(document.createTextNode(" " + r));
      rates.appendChild(label);
    }
    const typedLabel = document.createElement("label");
    typedLabel.className = "typed-label";
    typedLabel.htmlFor = "typed-" + i;
    const typed = document.createElement("input");
    typed.type = "text";
    typed.id = "typed-" + i;
    typed.addEventListener("input", () => { answers[i].text = typed.value; update(); });
    trial.append(heading, audio, rates, typedLabel, typed);
    trials.appendChild(trial);
  });
}

function update() {
  document.documentElement.lang = lang;
  document.title = t("title");
  for (const id of ["title", "intro", "previous", "next", "save"])
    document.getElementById(id).textContent = t(id);
  document.getElementById("listener-label").textContent = t("listener");
  document.querySelectorAll(".trial").forEach((trial, i) => {
    trial.classList.toggle("current", i === at);
    trial.querySelector(".heading").textContent = t("stimulus", i + 1, NAMES.length);
    trial.querySelector(".rating-label").textContent = t("rating");
    trial.querySelector(".typed-label").textContent = t("typed");
  });
  document.getElementById("previous").disabled = at === 0;
  document.getElementById("next").disabled = at === NAMES.length - 1;
  const done = answers.filter(a => a.rating !== "" || a.text.trim() !== "").length;
  document.getElementById("answered").textContent = t("answered", done, NAMES.length);
}

function go(to) {
  const current = document.querySelector(".trial.current audio");
  if (current) current.pause();
  at = Math.max(0, Math.min(NAMES.length - 1, to));
  update();
  const audio = document.querySelector(".trial.current audio");
  if (audio) audio.play().catch(() => {});
}

function field(text) {
  return /[",\r\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
}

function csv() {
  const listener = document.getElementById("listener").value;
  let out = "listener,stimulus,rating,transcription\r\n";
  NAMES.forEach((name, i) => {
    out += [listener, name, answers[i].rating, answers[i].text].map(field).join(",") + "\r\n";
  });
  return out;
}

function save() {
  const text = csv();
  const box = document.getElementById("csv");
  box.value = text;
  box.hidden = false;
  const listener = document.getElementById("listener").value.trim().replace(/[^\p{L}\p{N}_-]+/gu, "_");
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob(["\ufeff" + text], { type: "text/csv;charset=utf-8" }));
  link.download = "answers" + (listener ? "-" + listener : "") + ".csv";
  document.body.appendChild(link);
  link.click();
  link.remove();
  document.getElementById("saved").textContent = t("saved", link.download);
}

build();
document.getElementById("previous").addEventListener("click", () => go(at - 1));
document.getElementById("next").addEventListener("click", () => go(at + 1));
document.getElementById("save").addEventListener("click", save);
document.getElementById("lang-ru").addEventListener("click", () => { lang = "ru"; update(); });
document.getElementById("lang-en").addEventListener("click", () => { lang = "en"; update(); });
update();
</script>
</body>
</html>
)PAGE";

// Replaces only the first occurrence of mark, and mark must occur in text: find would otherwise
// return npos, which std::string::replace rejects with std::out_of_range. The template holds each
// of its three marks once.
void ReplaceOnce(std::string& text, const std::string& mark, const std::string& with)
{
    text.replace(text.find(mark), mark.size(), with);
}

// Copies the file from to the new file to; "" when done, else the message naming the file that
// failed and why.
std::string CopyFile(const std::string& from, const std::string& to, bool bForce)
{
    // The whole source is read into memory in binary mode, so the bytes reach the destination
    // unchanged; a failed open is reported against the source file.
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return ReadFailure(from, "");
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Only bad() is checked, because reaching the end of the file is the normal way the read ends
    // here.
    if (in.bad())
        return ReadFailure(from, "");
    // Any result other than Placed, including a refusal to replace an existing file without
    // bForce, becomes a message naming the destination.
    const PlaceResult placed = WriteFileAtomically(to, bytes, bForce);
    return placed == PlaceResult::Placed ? std::string() : PlaceFailure(placed, to, LastSynthWriteError());
}

} // namespace

// Starts from the identity 0..n-1; for n of 0 or 1 the shuffle loop never runs and the identity is
// returned.
std::vector<size_t> KitOrder(size_t n, uint64_t seed)
{
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // State starts at the seed, so the same seed always gives the same order. Each step i swaps
    // position i-1 with a draw in 0..i-1. For n=3, step 3 swaps order[2] with order[r%3], then
    // step 2 swaps order[1] with order[r%2].
    uint64_t state = seed;
    // Fisher-Yates; the small bias of a modulo over 64 bits is far below anything a class notices.
    for (size_t i = n; i > 1; --i)
        std::swap(order[i - 1], order[SplitMix(state) % i]);
    return order;
}

std::string KitPage(const std::vector<std::string>& names, Language language)
{
    // Both languages' texts go into the page under "ru" and "en", so the page's switch changes
    // language without asking the program again.
    nlohmann::json texts;
    for (const auto& [key, id] : kPageTexts) {
        texts["ru"][key] = Text(id, Language::Russian);
        texts["en"][key] = Text(id, Language::English);
    }
    // Inside a script element "</" must not appear: JSON lets "/" be written "\/".
    const auto script = [](const nlohmann::json& value) {
        std::string text = JsonText(value);
        // at moves 3 past each match so that the inserted "<\/" is not found again; "a</b" becomes
        // "a<\/b", which JSON still reads as "a</b".
        for (size_t at = 0; (at = text.find("</", at)) != std::string::npos; at += 3)
            text.replace(at, 2, "<\\/");
        return text;
    };
    std::string page = kPage;
    ReplaceOnce(page, "@NAMES@", script(names));
    ReplaceOnce(page, "@TEXTS@", script(texts));
    // Any language other than English starts the page in Russian; the value is written straight in
    // as a JSON string literal.
    ReplaceOnce(page, "@LANG@", language == Language::English ? "\"en\"" : "\"ru\"");
    return page;
}

namespace {

// The blind name of the i-th stimulus (from 0) of n: "01.wav", ..., with as many digits as n has
// (two at least).
std::string BlindName(size_t i, size_t n)
{
    // The width comes from n, because names run from 1 to n. For n=5 the third stimulus is
    // "03.wav"; for n=150, i=4 gives "005.wav".
    const size_t digits = std::max<size_t>(2, std::to_string(n).size());
    std::string number = std::to_string(i + 1);
    number.insert(0, digits - number.size(), '0');
    return number + ".wav";
}

} // namespace

// The order is the n blind stimulus names, then kit/index.html, then key.csv outside the kit;
// these paths match the ones WriteListeningKit builds.
std::vector<std::string> KitDestinations(const std::string& folder, size_t n)
{
    const fs::path kit = fs::path(folder) / "kit";
    std::vector<std::string> paths;
    for (size_t i = 0; i < n; ++i)
        paths.push_back((kit / BlindName(i, n)).string());
    paths.push_back((kit / "index.html").string());
    paths.push_back((fs::path(folder) / "key.csv").string());
    return paths;
}

// Stops at the first failure and returns false with the message in error. Files already written
// before that point stay where they are.
bool WriteListeningKit(const std::string& folder, const std::vector<KitStimulus>& stimuli,
                       const std::string& fieldsHeader, uint64_t seed, Language language, bool bForce,
                       std::string& error)
{
    const fs::path kit = fs::path(folder) / "kit";
    if (!MakeFolder(kit.string(), error))
        return false;
    // order[i] picks the stimulus that gets blind name i. With order {2,0,1}, "01.wav" is
    // stimuli[2], and the key's first row carries stimuli[2].fields.
    const std::vector<size_t> order = KitOrder(stimuli.size(), seed);
    std::vector<std::string> names;
    std::string key = "blind," + fieldsHeader + "\n";
    for (size_t i = 0; i < order.size(); ++i) {
        const std::string name = BlindName(i, order.size());
        const KitStimulus& s = stimuli[order[i]];
        const std::string to = (kit / name).string();
        // The check comes before the copy, so that without bForce an existing file is reported as
        // OutputExists.
        if (!bForce && FileExists(to)) {
            error = Text(Msg::OutputExists, {to});
            return false;
        }
        // CopyFile returns an empty string on success, so a non-empty error means the copy failed.
        if (error = CopyFile(s.path, to, bForce); !error.empty())
            return false;
        names.push_back(name);
        // fields is appended as it stands, so it must already be CSV text with as many fields as
        // fieldsHeader names.
        key += name + "," + s.fields + "\n";
    }
    const std::string page = (kit / "index.html").string();
    const std::string keyPath = (fs::path(folder) / "key.csv").string();
    // The page and the key are written only after every stimulus has been copied. The page lists
    // the names in blind order, so listeners hear "01.wav" first.
    for (const auto& [path, content] : {std::pair{page, KitPage(names, language)}, std::pair{keyPath, key}}) {
        const PlaceResult placed = WriteFileAtomically(path, content, bForce);
        if (placed != PlaceResult::Placed) {
            error = PlaceFailure(placed, path, LastSynthWriteError());
            return false;
        }
    }
    FlushFolder(kit.string());
    return true;
}
