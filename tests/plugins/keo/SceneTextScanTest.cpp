// The scene text reader's number scan against sscanf itself: every line the scan answers
// must give sscanf's count and sscanf's values to the bit; lines it is unsure of are left
// to sscanf and must leave the fields untouched.
#include "reader/SceneTextScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Scans `line` both ways with the kinds "sdfff" / format "%*s %d %f %f %f" (or "sifff"
// / "%*s %*d %f %f %f") and compares; answers whether the scan answered.
bool scans_like_sscanf(const std::string& line, bool skip_int)
{
  int time_scan = 7, time_sscanf = 7;
  float scan[3] = {9.0f, 9.0f, 9.0f}, expected[3] = {9.0f, 9.0f, 9.0f};
  int n;
  int want;
  if (skip_int) {
    void* out[3] = {&scan[0], &scan[1], &scan[2]};
    n = scan_fields(line.c_str(), "sifff", out);
    want = sscanf(line.c_str(), "%*s %*d %f %f %f", &expected[0], &expected[1], &expected[2]);
  } else {
    void* out[4] = {&time_scan, &scan[0], &scan[1], &scan[2]};
    n = scan_fields(line.c_str(), "sdfff", out);
    want = sscanf(line.c_str(), "%*s %d %f %f %f", &time_sscanf, &expected[0], &expected[1], &expected[2]);
  }
  // The padded scan of the same text, with digits in the room past its end, answers alike.
  {
    std::vector<char> padded(line.size() + 1 + 16, '7');
    memcpy(padded.data(), line.c_str(), line.size() + 1);
    int time_padded = 7;
    float values[3] = {9.0f, 9.0f, 9.0f};
    int padded_n;
    if (skip_int) {
      void* out[3] = {&values[0], &values[1], &values[2]};
      padded_n = scan_fields_padded(padded.data(), "sifff", out);
    } else {
      void* out[4] = {&time_padded, &values[0], &values[1], &values[2]};
      padded_n = scan_fields_padded(padded.data(), "sdfff", out);
    }
    EXPECT_EQ(padded_n, n) << '"' << line << '"';
    EXPECT_EQ(time_padded, time_scan) << line;
    EXPECT_EQ(memcmp(values, scan, sizeof scan), 0) << '"' << line << '"';
  }
  // Key lines are scanned from the end of their keyword, without the "%*s".
  const size_t keyword = line.find_first_not_of(" \t\n\v\f\r");
  if (!skip_int && keyword != std::string::npos) {
    const size_t rest = std::min(line.size(), line.find_first_of(" \t\n\v\f\r", keyword));
    std::vector<char> padded(line.size() - rest + 1 + 16, '8');
    memcpy(padded.data(), line.c_str() + rest, line.size() - rest + 1);
    int time_rest = 7;
    float values[3] = {9.0f, 9.0f, 9.0f};
    void* out[4] = {&time_rest, &values[0], &values[1], &values[2]};
    EXPECT_EQ(scan_fields_padded(padded.data(), "dfff", out), n) << '"' << line << '"';
    EXPECT_EQ(time_rest, time_scan) << line;
    EXPECT_EQ(memcmp(values, scan, sizeof scan), 0) << '"' << line << '"';
  }
  if (n == SCAN_UNSURE) {
    EXPECT_EQ(time_scan, 7) << line;
    for (float f : scan)
      EXPECT_EQ(f, 9.0f) << line;
    return false;
  }
  EXPECT_EQ(n, want) << '"' << line << '"';
  EXPECT_EQ(time_scan, time_sscanf) << line;
  EXPECT_EQ(memcmp(scan, expected, sizeof scan), 0)
      << '"' << line << "\": " << scan[0] << ' ' << scan[1] << ' ' << scan[2] << " instead of " << expected[0] << ' '
      << expected[1] << ' ' << expected[2];
  return true;
}

} // namespace

TEST(SceneTextScan, PlainFormsAreReadAsSscanfReadsThem)
{
  const char* answered[] = {
      "*CONTROL_POS_SAMPLE 160\t-65.8677\t16.1213\t0.2784",
      "\t\t*MESH_VERTEX    7\t-33.3970\t7.6277\t50.8033",
      "\n*KEY 0 -0.0000 0.0000 +1.5000",     // a CR-LF file's line feed leads the line
      "KEY 12 1 2",                          // fewer fields: sscanf's count
      "KEY -3 0.1 0.2 0.3 trailing words",   // what follows the last field is not read
      "KEY 5 16777216 16777217.5 123456789.125", // beyond 2^24: converted by strtof
      "KEY 5 0.00000000001 3.14159265358979 1.00000001",
      "KEY\v+4\f1.5\r",
      "KEY 000123 007.50 -000.0001 99999.9999",
      "KEY 1 12345678901234567890 -0.000000000000000000001 3",
      "KEY 1234567 1234567.1234567 12345678.1 1.12345678",   // runs of seven and eight digits
      "KEY 99999999 9999999.99 0.16777216 16777.216",
      "KEY 0 0.0 -0 7",
      "KEY 1 12345678.5 1.2345678 0.1234567",                // eight digits and a point
      "KEY 1 1234567.8 123456.78 -12345678",
      "KEY 1 1677721.6 1677721.7 0.16777217",                // just past 2^24 without the point
      "KEY 1 167772.16 -16777216 +16777215.0",
      "KEY +12345678 -1.5\t\t2.25\r",
      "KEY                                                                   7 1.5 2.5 3.5",
      "KEY 1 0000000000000000000000000000000000000000000000000000000000000000000001.5 2 3",
      "                                                              KEY 3 1.25 2.5 4.75",
  };
  for (const char* line : answered) {
    EXPECT_TRUE(scans_like_sscanf(line, false)) << line;
    EXPECT_TRUE(scans_like_sscanf(line, true)) << line;
  }
  // Forms left to sscanf: exponents, hexadecimal, special values, stray characters (other
  // control characters and bytes past ASCII end no field), a sign alone, ten-digit
  // integers, empty lines and lines without a field.
  const char* unsure[] = {"KEY 1 1e5 2 3", "KEY 1 0x1p3 2 3", "KEY 1 inf 2 3", "KEY 1 nan 2 3",
                          "KEY 1 1.5abc 2 3", "KEY 1 1. 2 3", "KEY 1 .5 2 3", "KEY - 2 3",
                          "KEY 1 --1 2 3", "KEY 2147483648 1 2 3", "KEY 1 1,5 2 3", "", "   ", "KEY",
                          "KEY -0 -0.0000 +0.0000 -.5", "KEY 1 2.5\x01 3 4", "KEY 1 2.5 3\xC3\xA9 4"};
  for (const char* line : unsure) {
    EXPECT_FALSE(scans_like_sscanf(line, false)) << line;
    scans_like_sscanf(line, true);
  }
}

TEST(SceneTextScan, LabelledIntegersReadAsTheGeneralScan)
{
  const char* texts[] = {"A:    17 B: 4", "A: -3", "SG: 1,2", "A:", "A:   ", "A:12 7", "B:\t+0000042\n",
                         "C: 12345678901", "C: 99999999 x", "  ", "", "A: 5x", "A:                     12",
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ: 3", "A:\t-123456789 B:", "A: 1234567890123456789"};
  for (const char* text : texts) {
    std::vector<char> padded(strlen(text) + 1 + 16, '3');
    memcpy(padded.data(), text, strlen(text) + 1);
    int general = -1, labelled = -1;
    void* out[1] = {&general};
    EXPECT_EQ(scan_token_int_padded(padded.data(), &labelled), scan_fields(text, "sd", out)) << text;
    EXPECT_EQ(labelled, general) << text;
  }
}

TEST(SceneTextScan, RandomNumbersMatchSscanfToTheBit)
{
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> magnitude(-9.0, 9.0);
  int answered = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string line = "*CONTROL_TCB_POS_KEY " + std::to_string(static_cast<int>(random() % 200000) - 100000);
    for (int k = 0; k < 3; ++k) {
      char number[64];
      const double value = (random() % 2 ? -1.0 : 1.0) * std::pow(10.0, magnitude(random)) * (random() % 1000) / 999.0;
      snprintf(number, sizeof number, "\t%.*f", static_cast<int>(random() % 12), value);
      line += number;
    }
    if (scans_like_sscanf(line, false))
      ++answered;
    if (::testing::Test::HasFailure())
      break;
  }
  // The plain forms are the common case: most lines are answered without sscanf.
  EXPECT_GT(answered, 10000);
}

// Key lines with up to thirteen fields run past 64 bytes: the fields after that read alike.
TEST(SceneTextScan, LongKeyLinesReadAsSscanfReadsThem)
{
  const char* lines[] = {
      "*CONTROL_TCB_SCALE_KEY 640\t1.0050\t1.0050\t1.0050\t0.0000\t0.0000\t1.0000\t0.0000\t0.0000\t25.0000"
      "\t0.0000\t0.0000\t0.0000",
      "*CONTROL_TCB_SCALE_KEY 640 -123.4567 -1234.5678 99999.9999 0.1 0.12 0.123 0.1234 0.12345 -1 -12 -123 -1234",
      "*CONTROL_TCB_SCALE_KEY 1 2 3 4 5 6 7 8 9 10 11 1.5e3 13",
      "*CONTROL_TCB_SCALE_KEY 1 2 3 4 5 6 7 8 9 10 11 12",
  };
  for (const char* line : lines) {
    int time[2] = {-1, -1};
    float f[2][12];
    memset(f, 0, sizeof f);
    void* out[13] = {&time[0]};
    for (int k = 0; k < 12; ++k)
      out[k + 1] = &f[0][k];
    std::vector<char> padded(strlen(line) + 1 + 16, '1');
    memcpy(padded.data(), line, strlen(line) + 1);
    const int n = scan_fields_padded(padded.data(), "sdffffffffffff", out);
    const int want = sscanf(line, "%*s %d %f %f %f %f %f %f %f %f %f %f %f %f", &time[1], &f[1][0], &f[1][1], &f[1][2],
                            &f[1][3], &f[1][4], &f[1][5], &f[1][6], &f[1][7], &f[1][8], &f[1][9], &f[1][10], &f[1][11]);
    if (n == SCAN_UNSURE)
      continue;
    EXPECT_EQ(n, want) << line;
    EXPECT_EQ(time[0], time[1]) << line;
    EXPECT_EQ(memcmp(f[0], f[1], sizeof f[0]), 0) << line;
  }
}
