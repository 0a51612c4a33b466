#include "program/ToolCommandLine.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>

#include "program/CommandLineConventions.h"
#include "version.h"

namespace {

bool Asks(int argc, char** argv, const char* shortName, const char* longName) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], shortName) == 0 || std::strcmp(argv[i], longName) == 0) {
            return true;
        }
    }
    return false;
}

void ShowUsage(CLI::App& app, const char* usage) {
    const std::string text = usage;
    app.formatter_fn([text](const CLI::App*, std::string, CLI::AppFormatMode) { return text; });
}

}  // namespace

ToolCommandLine::ToolCommandLine(const std::string& program, const char* usage)
    : m_program(program), m_app(std::make_unique<CLI::App>("", program)) {
    m_app->set_help_flag("-h,--help");
    m_app->set_version_flag("-V,--version", std::string(KELVARO_VERSION_TEXT));
    ShowUsage(*m_app, usage);
}

ToolCommandLine::~ToolCommandLine() = default;

CLI::App& ToolCommandLine::AddCommand(const std::string& name, const char* usage) {
    CLI::App* command = m_app->add_subcommand(name);
    // Options the command doesn't know (--version) are looked up in the tool.
    command->fallthrough();
    ShowUsage(*command, usage);
    m_commands.push_back(command);
    return *command;
}

std::optional<int> ToolCommandLine::Parse(int argc, char** argv) {
    try {
        m_app->parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return AnswerHelp();
    } catch (const CLI::CallForVersion&) {
        return AnswerVersion();
    } catch (const CLI::ParseError& e) {
        // CLI11 checks option values before it looks for the help flag; a
        // line that asks for help or the version gets it all the same.
        if (Asks(argc, argv, "-h", "--help")) {
            return AnswerHelp();
        }
        return Asks(argc, argv, "-V", "--version") ? AnswerVersion()
                                                   : Refuse(Problem(e, argc, argv));
    }
    if (!m_commands.empty() && m_app->get_subcommands().empty()) {
        const std::optional<std::string> unknown = UnknownCommand(argc, argv);
        return Refuse(unknown ? "unknown command '" + *unknown + "'" : "no command given");
    }
    return std::nullopt;
}

int ToolCommandLine::AnswerHelp() const {
    std::fputs(m_app->help().c_str(), stdout);
    return kExitOk;
}

int ToolCommandLine::AnswerVersion() const {
    std::printf("%s %s\n", m_program.c_str(), KELVARO_VERSION_TEXT);
    return kExitOk;
}

int ToolCommandLine::Refuse(const std::string& problem) const {
    return RefuseUsage(CommandName(), problem);
}

// What is wrong with the line. A word the tool doesn't know is named before
// an argument found missing, since the missing one is often that word
// misspelt.
std::string ToolCommandLine::Problem(const CLI::ParseError& error, int argc, char** argv) const {
    if (const std::optional<std::string> unknown = UnknownCommand(argc, argv)) {
        return "unknown command '" + *unknown + "'";
    }
    const std::vector<std::string> unexpected = m_app->remaining(true);
    if (unexpected.empty()) {
        return error.what();
    }
    const std::string& word = unexpected.front();
    return (word.size() > 1 && word[0] == '-' ? "unknown option '" : "unexpected argument '") +
           word + "'";
}

std::string ToolCommandLine::CommandName() const {
    const std::vector<CLI::App*> given = m_app->get_subcommands();
    return given.empty() ? m_program : m_program + " " + given.front()->get_name();
}

// The first word where a command belongs, when it names none; the tools'
// own options before the command are flags, so that word is the first one
// that isn't an option.
std::optional<std::string> ToolCommandLine::UnknownCommand(int argc, char** argv) const {
    if (m_commands.empty() || !m_app->get_subcommands().empty()) {
        return std::nullopt;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.empty() || word[0] != '-') {
            return word;
        }
    }
    return std::nullopt;
}

CLI::Validator ToolCommandLine::OneOf(std::vector<std::string> choices) {
    std::string named;
    for (size_t i = 0; i < choices.size(); ++i) {
        named += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    }
    return CLI::Validator(
        [choices, named](std::string& value) -> std::string {
            for (const std::string& choice : choices) {
                if (value == choice) {
                    return {};
                }
            }
            return "must be " + named + ", not '" + value + "'";
        },
        named);
}
