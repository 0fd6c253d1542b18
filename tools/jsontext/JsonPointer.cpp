/*
 * Splits JSON pointers into unescaped tokens, builds them back up by escaping "~" before "/", and
 * reads array index tokens, all reporting failure through return values.
 */
#include "jsontext/JsonPointer.h"

bool split_json_pointer(const std::string& pointer, std::vector<std::string>& tokens)
{
  tokens.clear();
  if (pointer.empty())
    return true;
  if (pointer[0] != '/')
    return false;
  std::string token;
  // Running to i == size pushes the last token, so "/a//b" gives "a", "", "b" and "/" gives one
  // empty token.
  for (size_t i = 1; i <= pointer.size(); ++i) {
    if (i == pointer.size() || pointer[i] == '/') {
      tokens.push_back(token);
      token.clear();
    } else if (pointer[i] == '~') {
      if (i + 1 >= pointer.size() || (pointer[i + 1] != '0' && pointer[i + 1] != '1'))
        return false;
      // The check above rejects a "~" at the end or one followed by anything else, such as "~2".
      token += pointer[++i] == '0' ? '~' : '/';
    } else {
      token += pointer[i];
    }
  }
  return true;
}

std::string append_json_pointer(const std::string& pointer, const std::string& token)
{
  std::string out = pointer + "/";
  for (char c : token) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

bool json_pointer_index(const std::string& token, size_t& index)
{
  // At most 18 digits keeps the value below 10^18, so the multiply cannot overflow a 64-bit
  // size_t. "0" alone passes, "01" does not.
  if (token.empty() || token.size() > 18 || (token.size() > 1 && token[0] == '0'))
    return false;
  index = 0;
  for (char c : token) {
    if (c < '0' || c > '9')
      return false;
    index = index * 10 + static_cast<size_t>(c - '0');
  }
  return true;
}
