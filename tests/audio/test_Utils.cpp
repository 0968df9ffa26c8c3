#include "audio/Utils.h"

#include <gtest/gtest.h>

TEST(FormatDuration, Table)
{
  struct Case { int seconds; bool unit; const char* expected; };
  const Case cases[] = {
    {205, false, "03:25"},   {205, true, "03:25 m"},  {60, false, "01:00"},
    {59, false, "00:59"},    {3600, false, "60:00"},  {3600, true, "60:00 m"},
    {3601, true, "01:00 h"}, {3725, false, "01:02"},  {3725, true, "01:02 h"},
    {0, true, "00:00 m"},    {0, false, ""},          {-5, false, ""},
    {36000 + 59 * 60, false, "10:59"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDuration(c.seconds, c.unit), QString::fromLatin1(c.expected))
        << c.seconds << " unit " << c.unit;
}

TEST(FormatFileSize, Table)
{
  struct Case { double bytes; const char* expected; };
  const Case cases[] = {
    {0, ""},           {-1, ""},           {1, "1 B"},             {1024, "1024 B"},
    {1025, "1 KB"},    {2048, "2 KB"},     {1048576, "1024 KB"},   {1500000, "1.43 MB"},
    {1073741824.0, "1024.00 MB"},          {3221225472.0, "3.00 GB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFileSize(c.bytes), QString::fromLatin1(c.expected)) << c.bytes;
}

TEST(FormatNumbers, PopularityPositiveVersion)
{
  EXPECT_EQ(FormatPopularity(0), "");
  EXPECT_EQ(FormatPopularity(1), "1");
  EXPECT_EQ(FormatPopularity(5), "5");
  EXPECT_EQ(FormatPopularity(6), "");
  EXPECT_EQ(FormatPositive(0), "");
  EXPECT_EQ(FormatPositive(-3), "");
  EXPECT_EQ(FormatPositive(128), "128");
  EXPECT_EQ(FormatVersion(1), "1.0");
  EXPECT_EQ(FormatVersion(2.5), "2.5");
  EXPECT_EQ(FormatVersion(1.25), "1.25");
  EXPECT_EQ(FormatVersion(1.125), "1.125");
  EXPECT_EQ(FormatVersion(10), "10.0");
}

TEST(PathHelpers, StripExtensionAndBackslash)
{
  EXPECT_EQ(StripExtension("song.mp3"), "song");
  EXPECT_EQ(StripExtension("a.b.mp3"), "a.b");
  EXPECT_EQ(StripExtension("noext"), "noext");
  EXPECT_EQ(StripExtension(".mp3"), "");

  struct Case { const char* in; const char* out; };
  const Case cases[] = {{"C:", "C:\\"}, {"C:\\", "C:\\"}, {"", ""}, {"E:\\Music", "E:\\Music\\"}};
  for (const Case& c : cases) {
    QString path = QString::fromLatin1(c.in);
    IncludeBackslash(path);
    EXPECT_EQ(path, QString::fromLatin1(c.out)) << c.in;
  }
}

TEST(SplitString, EmptyItemsInsideKeptTrailingDropped)
{
  struct Case { const char* text; QStringList expected; };
  const Case cases[] = {
    {"a;;b", {"a", "", "b"}},
    {"a;b;", {"a", "b"}},
    {"", {}},
    {";", {""}},
    {"abc", {"abc"}},
  };
  for (const Case& c : cases) {
    QStringList list{"stale"};
    SplitString(";", QString::fromLatin1(c.text), list);
    EXPECT_EQ(list, c.expected) << c.text;
  }
}

TEST(LoadTextResource, MissingGivesEmpty)
{
  EXPECT_EQ(LoadTextResource("no/such/resource"), "");
}
