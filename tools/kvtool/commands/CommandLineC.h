#pragma once
// CommandLineC: GNU-style options of one kvtool command: "--name value", "--name=value",
// "-x value", flags without value, and positional arguments ("--" ends the options).
//
// Failure: parse answers false with a one-line reason for an unknown option or a missing
// value.
#include <map>
#include <string>
#include <vector>

class CommandLineC {
public:
  // `with_value` and `flags` list the long names (without dashes) the command accepts;
  // `short_names` maps one-letter options to long names.
  CommandLineC(std::vector<std::string> with_value, std::vector<std::string> flags,
               std::map<char, std::string> short_names);
  bool parse(int argc, char** argv, int first);
  const std::string& get_error() const { return m_error; }

  bool has(const std::string& name) const { return m_values.count(name) > 0; }
  std::string get(const std::string& name, const std::string& fallback = "") const;
  const std::vector<std::string>& positional() const { return m_positional; }

private:
  std::vector<std::string> m_with_value;
  std::vector<std::string> m_flags;
  std::map<char, std::string> m_short;
  std::map<std::string, std::string> m_values;
  std::vector<std::string> m_positional;
  std::string m_error;
};
