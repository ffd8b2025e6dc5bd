// The data-exchange registry: file names, record lengths by extension,
// reopening, closing with and without deleting, and the refusals.
#include "dx/dx_files.h"

#include <gtest/gtest.h>

#include "base/stop.h"
#include "platform/units.h"
#include "test_util.h"

namespace kalvorin {
namespace {

using testing::read_file;
using testing::write_file;

// Runs the registry against real files in a temporary directory. The two helpers pass the
// fixture's context and registry to the functions under test, so each test starts with no
// extension registered. The tests then look at three things: the returned unit or code, the
// registry entries, and the files left on disk.
class DxFilesTest : public ::testing::Test {
 protected:
  int open(std::string_view outname, std::string_view ext,
           std::optional<std::string_view> status = {}, std::optional<int> recl = {}) {
    return UTL_DX_OPEN(ctx_, dx_, outname, ext, status, recl);
  }
  bool close(std::string_view ext, std::optional<std::string_view> status = {}) {
    return UTL_DX_CLOSE(ctx_, dx_, ext, status);
  }
  const std::vector<DxEntry>& entries() const { return dx_.entries; }

  testing::TempDir dir_;  // made first, so that the context closes its files before it goes
  // The unit numbers come from the free units of the test's own unit table.
  SystemEnv system_;
  RunContext ctx_{system_};
  DxRegistry dx_;
};

TEST_F(DxFilesTest, NameAndRecordLengthFromTheExtension) {
  write_file("run1._su", "old contents\n");
  // Blanks around the root name are dropped and the extension is lowered, so this opens the
  // run1._su written above and replaces its contents.
  const int unit = open("  run1  ", "_SU", "replace");
  ASSERT_GT(unit, 0);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].extension, "_su");
  EXPECT_EQ(entries()[0].unit, unit);
  EXPECT_EQ(entries()[0].record_length, 13052);
  ctx_.units.write_line(unit, "new");
  EXPECT_TRUE(close("_Su"));
  EXPECT_EQ(read_file("run1._su"), "new\n");
  // The entry outlives its file: only the unit is cleared.
  EXPECT_EQ(entries()[0].unit, 0);

  struct Case {
    const char* ext;
    const char* status;
    int length;
  };
  // "_xyz" with "OLD" stays at 2000, while "_eig" with "old" rises to 300000, because only listed
  // extensions have the longer read length.
  const Case cases[] = {{"_mvp", "NEW", 13011},
                        {"_eig", "unknown", 13110},
                        {"_xyz", "OLD", 2000},
                        {"_eig", "old", 300000},
                        {"_sd", "Scratch", 13052}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + " " + c.status);
    EXPECT_EQ(dx_record_length(c.ext, c.status), c.length);
  }
  write_file("run1._eig", "1 2 3\n");
  ASSERT_GT(open("run1", "_eig", "old"), 0);
  // Entry 1, since "_su" came first; the direct length queries above register nothing.
  EXPECT_EQ(entries()[1].record_length, 300000);
  // The explicit length wins over the 2000 that "_xyz" would get.
  ASSERT_GT(open("run1", "_xyz", {}, 123), 0);
  EXPECT_EQ(entries()[2].record_length, 123);
}

TEST_F(DxFilesTest, ReopeningClosesTheFirstFileAndKeepsIt) {
  const int first = open("a", "_su", "REPLACE");
  ASSERT_GT(first, 0);
  ctx_.units.write_line(first, "first file");
  const int second = open("b", "_su", "REPLACE");
  ASSERT_GT(second, 0);
  // Read without closing "a" here, so the line can be on disk only because the second open closed
  // that file.
  EXPECT_EQ(read_file("a._su"), "first file\n");
  // Both files share the extension and so the entry, although their root names differ.
  EXPECT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].unit, second);
}

TEST_F(DxFilesTest, CloseKeepsOrDeletes) {
  ASSERT_GT(open("run1", "_su", "REPLACE"), 0);
  close("_su");
  EXPECT_TRUE(file_exists("run1._su"));
  ASSERT_GT(open("run1", "_su", "REPLACE"), 0);
  // Extension and status are each given in the other case, to show that neither lookup depends on
  // it.
  close("_SU", "delete");
  EXPECT_FALSE(file_exists("run1._su"));
}

TEST_F(DxFilesTest, ClosingAnUnknownExtensionWarns) {
  ::testing::internal::CaptureStdout();
  // True despite the warning: false is kept for a file that could not be completed.
  EXPECT_TRUE(close("_abc"));
  const std::string stars = " " + std::string(75, '*') + "\n";
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n" + stars +
                "      WARNING: \"_abc\" has not been defined as an extension for a data-exchange "
                "file\n"
                "      (UTL_DX_CLOSE)\n" +
                stars + "\n");
  EXPECT_TRUE(entries().empty());
}

TEST_F(DxFilesTest, Refusals) {
  // A blank extension is turned away before anything is registered.
  EXPECT_EQ(open("run1", "   "), -1);
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(open("nodir/run1", "_su", "REPLACE"), -2);
  // The failed open has still registered "_su", with no unit.
  EXPECT_EQ(entries()[0].unit, 0);
  write_file("run1._new", "kept\n");  // NEW does not replace a file
  EXPECT_EQ(open("run1", "_new", "NEW"), -2);
  EXPECT_EQ(read_file("run1._new"), "kept\n");
  // Fourteen characters, one over the limit, so the stop comes from the case conversion.
  EXPECT_EQ(testing::console_of_stop([this] { open("run1", "_fourteen_char"); }),
            "\n STRING-LENGTH ERROR IN UTL_CASE\n");
}

TEST_F(DxFilesTest, AtMostMaxdxExtensions) {
  for (int n = 1; n <= MAXDX; ++n) {
    const std::string ext = "_e" + std::to_string(n);
    ASSERT_GT(open("run", ext, "REPLACE"), 0);
    // Deletes the file but not the registration, so after the loop the registry is full with no
    // file open.
    close(ext, "DELETE");
  }
  ::testing::internal::CaptureStdout();
  // Extension number 501 stops the run; the message is checked below in the context's error text.
  EXPECT_THROW(open("run", "_one_more"), StopRequest);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ctx_.ERROR_TEXT, "Error: Number of DX files exceeds MAXDX.  Increase MAXDX");
  // A registered extension still opens.
  EXPECT_GT(open("run", "_e7", "REPLACE"), 0);
}

}  // namespace
}  // namespace kalvorin
