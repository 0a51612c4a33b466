#pragma once

// One tool's command line, parsed by CLI11 under the conventions every
// Kelvaro tool keeps: "--opt V" and "--opt=V"; -h/--help and -V/--version
// anywhere on the line, answered on standard output with exit 0; a line that
// doesn't fit refused with one line naming the problem, then a hint to
// --help, exit 2. The usage texts are the tools' own, written by hand.
//
// CLI11 is not included here: every source that includes it compiles its
// validators and their code again, seconds each. Only the source that
// defines a tool's options includes <CLI/CLI.hpp>.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class ParseError;
class Validator;
}  // namespace CLI

class ToolCommandLine {
public:
    ToolCommandLine(const std::string& program, const char* usage);
    ~ToolCommandLine();
    ToolCommandLine(const ToolCommandLine&) = delete;
    ToolCommandLine& operator=(const ToolCommandLine&) = delete;

    // The tool itself, for its options and positional arguments.
    CLI::App& Tool() { return *m_app; }
    // A command of the tool ("kelvaro-raw info"), with its own usage; a tool
    // with commands needs one of them on every line.
    CLI::App& AddCommand(const std::string& name, const char* usage);

    // The exit code when the line was answered (help, version) or refused;
    // nothing when the tool goes on to do its work.
    std::optional<int> Parse(int argc, char** argv);

    // Refuses a line for what only the tool can judge (two options that
    // contradict each other), under the name of the command given.
    int Refuse(const std::string& problem) const;

    // Checks that an option's value is one of `choices`, with a message that
    // names them.
    static CLI::Validator OneOf(std::vector<std::string> choices);

private:
    int AnswerHelp() const;
    int AnswerVersion() const;
    std::string Problem(const CLI::ParseError& error, int argc, char** argv) const;
    std::string CommandName() const;
    std::optional<std::string> UnknownCommand(int argc, char** argv) const;

    std::string m_program;
    std::unique_ptr<CLI::App> m_app;
    std::vector<CLI::App*> m_commands;
};
