// JSON text that a user hands the program (jobs files, recipes), parsed without the two ways such
// text could take the process down: nesting so deep that walking the parsed value exhausts the
// stack, and numbers beyond what a double holds (the parser throws on them). Both are found by a
// scan of the text before it is parsed, so that the message can name the line.
//
// File names on Linux are bytes, not always UTF-8, and JSON text is UTF-8. A byte that is not part
// of a valid UTF-8 sequence (always 0x80..0xFF) is written as the escape \udc80..\udcff (the lone
// low surrogate U+DC00 + byte, as Python's "surrogateescape" and os.fsdecode write it), and read
// back as that byte. So a recipe names such a file exactly and replay finds it again; in Python,
// os.fsencode(json.load(f)["output"]["path"]) gives the file's bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The deepest nesting of arrays and objects a user's JSON may have.
inline constexpr int kMaxJsonDepth = 64;

struct JsonFault {
    int nLine = 1;      // where the fault is, counted from 1
    std::string reason; // in the user's language, without the line
};

// Where the objects of a text begin: [d][i] is the line of the i-th object (in text order) whose
// opening brace stands inside d arrays or objects (0: the root).
using JsonObjectLines = std::vector<std::vector<int>>;

// The parsed text, or nothing with the fault's line and reason (nesting deeper than kMaxJsonDepth,
// a number that is not finite as a double, a key named twice in one object, or malformed JSON).
// When lines is given, it receives where the text's objects begin, so that a message about one of
// them can name its line. Never throws.
// Strings with the \udc80..\udcff escapes come back as the bytes they stand for.
std::optional<nlohmann::json> ParseUserJson(const std::string& text, JsonFault& fault,
                                            JsonObjectLines* lines = nullptr);

// The JSON text of value (indent as nlohmann's dump: -1 for one line), its strings' bytes that are
// not UTF-8 written as \udc80..\udcff. Never throws: every JSON text the program writes goes
// through here, so that no file name can stop it.
std::string JsonText(const nlohmann::json& value, int indent = -1);
