/*
 * Checks the order of spooler calls made by runRawJob against a fake that logs each call by name
 * and keeps the bytes it accepted. A test sets the fake's failure or write limit first, runs the
 * job, then compares the whole log, so a missing, extra or misplaced call shows up. The error
 * query is logged too, which proves that the code is fetched before the clean-up.
 */
#include "shared/printing/spooler_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the calls; each step fails when told to, and writes take at most `perWrite` bytes.
class FakeSpooler final : public spooler::Api {
 public:
  // Holds the name of the call that must fail; an empty text matches none, so all steps succeed.
  std::string failAt;
  // The default is far above the size of the test job, so a write takes everything unless a test
  // lowers it.
  std::uint32_t perWrite = 1u << 30;
  bool writeNothing = false;
  std::vector<std::string> calls;
  std::vector<std::uint8_t> received;
  std::u16string documentName, dataType, printer;

  bool openPrinter(const std::u16string& name, void** handle) override {
    calls.push_back("OpenPrinter");
    printer = name;
    if (failAt == "OpenPrinter") return false;
    *handle = this;
    return true;
  }
  bool startDocPrinter(void* handle, const std::u16string& doc, const std::u16string& type) override {
    calls.push_back("StartDocPrinter");
    // The fake hands out its own address as the handle, so this shows that the job passes on what
    // openPrinter gave it.
    EXPECT_EQ(handle, this);
    documentName = doc;
    dataType = type;
    return failAt != "StartDocPrinter";
  }
  bool startPagePrinter(void*) override {
    calls.push_back("StartPagePrinter");
    return failAt != "StartPagePrinter";
  }
  bool writePrinter(void*, const std::uint8_t* data, std::uint32_t size, std::uint32_t* written) override {
    calls.push_back("WritePrinter");
    if (failAt == "WritePrinter") return false;
    *written = writeNothing ? 0 : std::min(size, perWrite);
    // Keeps only the part reported as written. If the job resumed from a wrong offset, bytes would
    // be repeated or skipped here and the comparison with kJob would fail.
    received.insert(received.end(), data, data + *written);
    return true;
  }
  void endPagePrinter(void*) override { calls.push_back("EndPagePrinter"); }
  void endDocPrinter(void*) override { calls.push_back("EndDocPrinter"); }
  void closePrinter(void*) override { calls.push_back("ClosePrinter"); }
  std::uint32_t getLastError() override {
    calls.push_back("GetLastError");
    return 1801;
  }
};

const std::vector<std::uint8_t> kJob{27, 64, 1, 2, 3, 4, 5, 6, 7, 8};

TEST(SpoolerJobTest, AJobIsOneRawDocumentNamedTalvorin) {
  FakeSpooler api;
  spooler::runRawJob(api, u"EPSON TM-T20", kJob);
  EXPECT_EQ(api.calls, (std::vector<std::string>{"OpenPrinter", "StartDocPrinter", "StartPagePrinter", "WritePrinter",
                                                 "EndPagePrinter", "EndDocPrinter", "ClosePrinter"}));
  EXPECT_EQ(api.printer, u"EPSON TM-T20");
  EXPECT_EQ(api.documentName, u"TALVORIN");
  EXPECT_EQ(api.dataType, u"RAW");
  EXPECT_EQ(api.received, kJob);
}

TEST(SpoolerJobTest, APrinterTakingPartOfAWriteGetsTheRestFromTheRightOffset) {
  FakeSpooler api;
  api.perWrite = 3;
  spooler::runRawJob(api, u"p", kJob);
  // Ten bytes at three per write go out from offsets 0, 3, 6 and 9, the last call carrying a
  // single byte.
  EXPECT_EQ(std::count(api.calls.begin(), api.calls.end(), "WritePrinter"), 4);
  EXPECT_EQ(api.received, kJob);
}

TEST(SpoolerJobTest, AnEmptyJobIsAnEmptyDocumentWithoutAWrite) {
  FakeSpooler api;
  spooler::runRawJob(api, u"p", {});
  // The page and document are still opened and ended; only the write loop is skipped.
  EXPECT_EQ(api.calls, (std::vector<std::string>{"OpenPrinter", "StartDocPrinter", "StartPagePrinter", "EndPagePrinter",
                                                 "EndDocPrinter", "ClosePrinter"}));
}

TEST(SpoolerJobTest, EachFailedStepCleansUpWhatItOpened) {
  struct Case {
    std::string failAt;
    bool writeNothing;
    std::vector<std::string> calls;
    std::string operation;
  };
  const std::vector<Case> cases{
      {"OpenPrinter", false, {"OpenPrinter", "GetLastError"}, "OpenPrinter"},
      {"StartDocPrinter", false, {"OpenPrinter", "StartDocPrinter", "GetLastError", "ClosePrinter"}, "StartDocPrinter"},
      {"StartPagePrinter",
       false,
       {"OpenPrinter", "StartDocPrinter", "StartPagePrinter", "GetLastError", "EndDocPrinter", "ClosePrinter"},
       "StartPagePrinter"},
      {"WritePrinter",
       false,
       {"OpenPrinter", "StartDocPrinter", "StartPagePrinter", "WritePrinter", "GetLastError", "EndDocPrinter",
        "ClosePrinter"},
       "WritePrinter"},
      // A write that reports no byte written fails like a failed write.
      {"",
       true,
       {"OpenPrinter", "StartDocPrinter", "StartPagePrinter", "WritePrinter", "GetLastError", "EndDocPrinter",
        "ClosePrinter"},
       "WritePrinter"},
  };
  for (const Case& c : cases) {
    FakeSpooler api;
    api.failAt = c.failAt;
    api.writeNothing = c.writeNothing;
    try {
      spooler::runRawJob(api, u"p", kJob);
      // Reached only when no exception came; without it a job that wrongly succeeds would pass
      // over the checks in the handler.
      ADD_FAILURE() << "no failure at " << c.operation;
    } catch (const spooler::Failure& failure) {
      EXPECT_EQ(failure.operation(), c.operation);
      EXPECT_EQ(failure.code(), 1801u);
    }
    // Stands after the handler so the log includes the clean-up calls made before the throw. None
    // of the expected lists holds EndPagePrinter: a failed job ends the document without ending
    // its page.
    EXPECT_EQ(api.calls, c.calls) << c.operation;
  }
}

}  // namespace
