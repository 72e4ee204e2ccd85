/*
 * Turns the argument list into one CommandLine value by comparing each argument, whole and
 * case-sensitive, with a small table. Arguments are read left to right, and an error or a request
 * for help or the version ends the scan at once. Nothing is printed or started here: error and
 * help texts are returned as strings.
 */
#include "CommandLine.h"

#include <array>
#include <string_view>
#include <utility>

namespace nolta {

namespace {

// The length is written out and has to match the rows: a spare row would have an empty name and
// match an empty argument.
constexpr std::array<std::pair<std::string_view, CommandLine::Action>, 6> options{{
    {"--help", CommandLine::Action::help},
    {"--version", CommandLine::Action::version},
    {"--open", CommandLine::Action::open},
    {"--close", CommandLine::Action::close},
    {"--toggle", CommandLine::Action::toggle},
    {"--ring-light", CommandLine::Action::ringLight},
}};

CommandLine failure(std::string message)
{
    CommandLine command;
    command.action = CommandLine::Action::error;
    command.error = std::move(message);
    return command;
}

}  // namespace

CommandLine CommandLine::parse(int argc, const char* const* argv)
{
    CommandLine command;
    for (int i = 1; i < argc; ++i) {
        // A string_view must not be built from a null pointer, so a null entry is read as empty
        // text.
        const std::string_view argument = argv[i] ? argv[i] : "";
        auto option = options.begin();
        while (option != options.end() && option->first != argument) {
            ++option;
        }
        if (option == options.end()) {
            return failure("nolta: unbekannte Option „" + std::string(argument) + "“");
        }
        // Only what stands before it can still win: "--open --help" gives help, "--open --close
        // --help" fails at "--close".
        if (option->second == Action::help || option->second == Action::version) {
            command.action = option->second;  // asked for, whatever else is given
            return command;
        }
        // Repeating an option is accepted, mixing two is not: "--open --open" yields open, "--open
        // --close" an error.
        if (command.action != Action::run && command.action != option->second) {
            return failure("nolta: nur eine Anfrage auf einmal");
        }
        command.action = option->second;
    }
    return command;
}

std::string CommandLine::help()
{
    return "Aufruf: nolta [OPTION]\n"
           "Nolta macht die Mitte des oberen Bildschirmrands zu einer Notch: was gerade läuft, eine Ablage für\n"
           "Dateien und ein Kameraspiegel. Ohne Option startet Nolta; läuft in dieser Sitzung schon eine, öffnet\n"
           "sie ihre Notch.\n"
           "\n"
           "  --open        die Notch öffnen und offen halten (startet Nolta, wenn keine läuft)\n"
           "  --close       die Notch schließen\n"
           "  --toggle      die Notch öffnen, wenn sie zu ist, sonst schließen (startet Nolta, wenn keine läuft)\n"
           "  --ring-light  das Ringlicht ein- oder ausschalten\n"
           "  --version     die Version zeigen\n"
           "  --help        diese Hilfe zeigen\n";
}

}  // namespace nolta
