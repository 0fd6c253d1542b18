/*
 * Parses one command's options from argv. Each word from `first` on becomes a positional argument,
 * a flag stored as "1", or a named value. The first error stops parsing and leaves its reason in
 * m_error. When an option is repeated, its last value wins.
 */
#include "commands/CommandLineC.h"

#include <algorithm>

CommandLineC::CommandLineC(std::vector<std::string> with_value, std::vector<std::string> flags,
                           std::map<char, std::string> short_names)
    : m_with_value(std::move(with_value)), m_flags(std::move(flags)), m_short(std::move(short_names))
{
}

std::string CommandLineC::get(const std::string& name, const std::string& fallback) const
{
  auto found = m_values.find(name);
  return found == m_values.end() ? fallback : found->second;
}

bool CommandLineC::parse(int argc, char** argv, int first)
{
  bool options = true;
  for (int i = first; i < argc; ++i) {
    std::string argument = argv[i];
    // A lone "-" is positional. A word like "-5" is read as a short option, so values like that
    // must follow "--".
    if (!options || argument.size() < 2 || argument[0] != '-') {
      m_positional.push_back(argument);
      continue;
    }
    // After "--", every later word is positional, including another "--".
    if (argument == "--") {
      options = false;
      continue;
    }
    std::string name;
    std::string value;
    bool has_value = false;
    if (argument[1] == '-') {
      name = argument.substr(2);
      // Splits at the first '=', so "--name=a=b" gives the value "a=b", and "--=x" has an empty
      // name, which is unknown.
      size_t equals = name.find('=');
      if (equals != std::string::npos) {
        value = name.substr(equals + 1);
        name = name.substr(0, equals);
        has_value = true;
      }
    } else {
      auto found = m_short.find(argument[1]);
      if (found == m_short.end()) {
        m_error = "unknown option " + argument;
        return false;
      }
      name = found->second;
      // "-xVALUE" carries its value attached to the letter.
      if (argument.size() > 2) {
        value = argument.substr(2);
        has_value = true;
      }
    }
    const bool takes_value = std::find(m_with_value.begin(), m_with_value.end(), name) != m_with_value.end();
    const bool is_flag = std::find(m_flags.begin(), m_flags.end(), name) != m_flags.end();
    if (!takes_value && !is_flag) {
      m_error = "unknown option " + argument;
      return false;
    }
    if (is_flag) {
      if (has_value) {
        m_error = "option --" + name + " takes no value";
        return false;
      }
      m_values[name] = "1";
      continue;
    }
    if (!has_value) {
      if (i + 1 >= argc) {
        m_error = "option --" + name + " needs a value";
        return false;
      }
      // The next word is taken as the value even when it starts with '-', so "--at -1" works.
      value = argv[++i];
    }
    m_values[name] = value;
  }
  return true;
}
