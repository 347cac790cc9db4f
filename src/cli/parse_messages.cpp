#include "cli/parse_messages.h"

#include <set>

#include "core/messages.h"

namespace {

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The parser's message for one option is "NAME: ..." or "NAME ..."; the name is what comes first.
std::string FirstWord(const std::string& text)
{
    const size_t end = text.find_first_of(": ");
    return text.substr(0, end);
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// Every command of app, app first.
std::vector<CLI::App*> AllCommands(CLI::App& app)
{
    std::vector<CLI::App*> all{&app};
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
        all.push_back(command);
    return all;
}

// The option called name in the command being parsed (else in app itself); null when none.
const CLI::Option* FindOption(const CLI::App& app, const std::string& name)
{
    for (const CLI::App* command : app.get_subcommands())
        if (const CLI::Option* option = command->get_option_no_throw(name))
            return option;
    return app.get_option_no_throw(name);
}

// The refusal of value given to the option called name: what kind of value it takes, or that it
// takes none (a flag).
std::string BadValueText(const CLI::App& app, const std::string& name, const std::string& value)
{
    const CLI::Option* option = FindOption(app, name);
    if (option && (option->get_type_size() == 0 || option->get_type_name().empty())) // a flag
        return Text(Msg::FlagTakesNoValue, {name});
    return Text(Msg::OptionBadValue, {value, name, ValueKindText(option ? option->get_type_name() : std::string("FLOAT"))});
}

// CLI11's formatter with its left column measured in characters rather than bytes, so that the
// descriptions line up after Russian kinds of values too.
class CharacterColumnFormatter : public CLI::Formatter {
public:
    std::string make_option(const CLI::Option* opt, bool is_positional) const override
    {
        const std::string left = "  " + make_option_name(opt, is_positional) + make_option_opts(opt);
        const std::string description = make_option_desc(opt);
        const size_t width = get_column_width();
        size_t characters = 0;
        for (const char c : left)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0; // UTF-8 lead bytes
        std::string out = left;
        if (!description.empty()) {
            out += characters >= width ? "\n" + std::string(width, ' ') : std::string(width - characters, ' ');
            for (const char c : description) {
                out += c;
                if (c == '\n')
                    out += std::string(width, ' ');
            }
        }
        return out + "\n";
    }
};

} // namespace

std::string ValueKindText(const std::string& typeName)
{
    // The parser's type, then each check's description (a range "lo..hi" is its last word).
    std::string kind;
    size_t from = 0;
    for (bool bFirst = true; from <= typeName.size(); bFirst = false) {
        const size_t colon = std::min(typeName.find(':', from), typeName.size());
        const std::string piece = typeName.substr(from, colon - from);
        from = colon + 1;
        if (bFirst) {
            if (piece == "TEXT")
                kind = Text(Msg::LabelText);
            else if (piece == "INT" || piece == "UINT")
                kind = Text(Msg::LabelWholeNumber);
            else if (piece == "FLOAT")
                kind = Text(Msg::LabelNumber);
            else
                kind = piece;
            continue;
        }
        const size_t space = piece.find_last_of(' ');
        const std::string last = space == std::string::npos ? piece : piece.substr(space + 1);
        if (!last.empty())
            kind += " " + last;
    }
    return kind;
}

void SpeakProgramLanguage(CLI::App& app)
{
    const auto formatter = std::make_shared<CharacterColumnFormatter>(); // shared by every command
    formatter->column_width(app.get_formatter()->get_column_width());
    formatter->label("Usage", Text(Msg::LabelUsage));
    formatter->label("OPTIONS", Text(Msg::LabelOptionsBadge));
    formatter->label("SUBCOMMAND", Text(Msg::LabelCommandBadge));
    formatter->label("SUBCOMMANDS", Text(Msg::LabelCommandBadge));
    formatter->label("Positionals", Text(Msg::LabelArguments));
    formatter->label("REQUIRED", Text(Msg::LabelRequired));
    formatter->label("Needs", Text(Msg::LabelNeeds));
    formatter->label("Excludes", Text(Msg::LabelExcludes));
    std::set<std::string> typeNames;
    for (CLI::App* command : AllCommands(app)) {
        command->formatter(formatter);
        command->set_help_flag("-h,--help", Text(Msg::HelpHelp));
        if (command != &app && command->get_group() == "Subcommands")
            command->group(Text(Msg::LabelCommands));
        for (CLI::Option* option : command->get_options()) {
            if (option->get_group() == "Options")
                option->group(Text(Msg::LabelOptions));
            typeNames.insert(option->get_type_name());
        }
    }
    for (const std::string& typeName : typeNames)
        formatter->label(typeName, ValueKindText(typeName));
}

std::string PlainParseMessage(const CLI::ParseError& error, const CLI::App& app, const std::vector<std::string>& args)
{
    const std::string text = error.what();
    if (dynamic_cast<const CLI::RequiredError*>(&error)) {
        if (StartsWith(text, "A subcommand"))
            return Text(Msg::CommandRequired);
        if (EndsWith(text, " is required"))
            return Text(Msg::OptionRequired, {text.substr(0, text.size() - std::string(" is required").size())});
    } else if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        for (const std::string start : {"The following argument was not expected: ",
                                        "The following arguments were not expected: "})
            if (StartsWith(text, start))
                return Text(Msg::ArgumentNotExpected, {text.substr(start.size())});
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        // "Expected exactly 1 arguments to NAME, got 0", "NAME: 1 required TEXT missing",
        // "NAME: At least ..." (a value missing); "NAME: At Most ..." (given twice);
        // "NAME was given a disallowed flag override" (a value after a flag).
        const size_t to = text.find(" arguments to ");
        if (StartsWith(text, "Expected ") && to != std::string::npos) {
            const size_t nameFrom = to + std::string(" arguments to ").size();
            return Text(Msg::OptionNeedsValue, {text.substr(nameFrom, text.rfind(',') - nameFrom)});
        }
        const std::string name = FirstWord(text);
        if (text.find(": At Most ") != std::string::npos)
            return Text(Msg::OptionGivenTwice, {name});
        if (text.find("flag override") != std::string::npos)
            return Text(Msg::FlagTakesNoValue, {name});
        return Text(Msg::OptionNeedsValue, {name});
    } else if (dynamic_cast<const CLI::ConversionError*>(&error)) {
        // "Could not convert: NAME = VALUE", "The value VALUE is not an allowed value for NAME",
        // "NAME: too many inputs for a flag", "NAME: Should be true/false or a number".
        if (StartsWith(text, "Could not convert: ")) {
            const std::string rest = text.substr(std::string("Could not convert: ").size());
            const size_t equals = rest.find(" = ");
            const std::string name = rest.substr(0, equals);
            const std::string value = equals == std::string::npos ? std::string() : rest.substr(equals + 3);
            return BadValueText(app, name, value);
        }
        const size_t forAt = text.rfind(" is not an allowed value for ");
        if (StartsWith(text, "The value ") && forAt != std::string::npos) {
            const std::string name = text.substr(forAt + std::string(" is not an allowed value for ").size());
            const std::string value = text.substr(std::string("The value ").size(), forAt - std::string("The value ").size());
            return BadValueText(app, name, value);
        }
        return Text(Msg::FlagTakesNoValue, {FirstWord(text)});
    } else if (dynamic_cast<const CLI::ValidationError*>(&error)) {
        return text; // "NAME: " and the check's own text, which is the program's
    } else if (dynamic_cast<const CLI::RequiresError*>(&error)) {
        const size_t at = text.find(" requires ");
        if (at != std::string::npos)
            return Text(Msg::OptionNeedsOption, {text.substr(0, at), text.substr(at + std::string(" requires ").size())});
    } else if (dynamic_cast<const CLI::ExcludesError*>(&error)) {
        const size_t at = text.find(" excludes ");
        if (at != std::string::npos)
            return Text(Msg::OptionExcludesOption, {text.substr(0, at), text.substr(at + std::string(" excludes ").size())});
    }
    return Text(Msg::CommandLineUnreadable, {Joined(std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()))});
}
