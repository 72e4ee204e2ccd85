/*
 * Checks how command line arguments become one action or one error text, and that the help names
 * each option.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

using namespace nolta;
using Action = CommandLine::Action;

namespace {

CommandLine parse(std::vector<const char*> arguments)
{
    // The parser expects the program's name in front, as main receives it, so the row without
    // arguments still passes a count of 1.
    arguments.insert(arguments.begin(), "nolta");
    return CommandLine::parse(int(arguments.size()), arguments.data());
}

TEST(CommandLine, OneRequestOrHelpOrVersion)
{
    // The rows fix what wins: the same request twice is accepted, two different ones are an error,
    // and --help beats an earlier request as well as an unknown option after it. An empty argument
    // counts as an unknown option, not as none.
    const struct {
        std::vector<const char*> arguments;
        Action action;
        const char* error;
    } cases[] = {
        {{}, Action::run, ""},
        {{"--open"}, Action::open, ""},
        {{"--close"}, Action::close, ""},
        {{"--toggle"}, Action::toggle, ""},
        {{"--ring-light"}, Action::ringLight, ""},
        {{"--open", "--open"}, Action::open, ""},
        {{"--version"}, Action::version, ""},
        {{"--open", "--help"}, Action::help, ""},
        {{"--help", "--frobnicate"}, Action::help, ""},
        {{"--open", "--close"}, Action::error, "nolta: nur eine Anfrage auf einmal"},
        {{"--frobnicate"}, Action::error, "nolta: unbekannte Option „--frobnicate“"},
        {{"open"}, Action::error, "nolta: unbekannte Option „open“"},
        {{"-platform"}, Action::error, "nolta: unbekannte Option „-platform“"},
        {{""}, Action::error, "nolta: unbekannte Option „“"},
    };
    for (const auto& c : cases) {
        const auto command = parse(c.arguments);
        EXPECT_EQ(command.action, c.action) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(command.error, c.error) << ::testing::PrintToString(c.arguments);
    }
}

TEST(CommandLine, HelpNamesEveryOption)
{
    for (const char* option : {"--open", "--close", "--toggle", "--ring-light", "--version", "--help"}) {
        // Only looks for the option's text somewhere in the help, so wording and order may change
        // freely.
        EXPECT_NE(CommandLine::help().find(option), std::string::npos) << option;
    }
}

}  // namespace
