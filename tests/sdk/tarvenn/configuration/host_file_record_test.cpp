/*
 * Exercises a record that loads its file on first use and saves it after a change, with a string
 * in memory playing the disk. Open() hands the record its own persistor, but that persistor only
 * refers to the fixture's file_, so a test can read the text and counters there after acting on
 * the record. File contents and failures have to be set up before the first access, because that
 * is when the load runs. Error messages reach errors_ through the callback given to the record.
 */
#include "sdk/tarvenn/configuration/host_file_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk::tarvenn::configuration {
namespace {

using common::Error;
using common::Result;
using common::Status;
using common::json::Value;

// A small record of two modelled keys, "Kind" and "Note". Its file text is
// the JSON object of exactly those keys.
struct NoteRecord : DataInterface {
  std::string Kind;
  std::string Note;
  RawMap raw;

  Result<std::string> Marshal() override {
    // Replaces the whole map instead of updating two entries, so keys that only Unmarshal() put
    // there are lost. This is what makes "Extra" vanish on a full write.
    raw.values = {{"Kind", Value(Kind)}, {"Note", Value(Note)}};
    return raw.Marshal();
  }
  Status Unmarshal(std::string_view bytes) override {
    // A set Status means failure; leaving here keeps Kind and Note as they were.
    if (Status failure = raw.Unmarshal(bytes)) return failure;
    if (const Value* kind = Value(raw.values).Find("Kind")) Kind = kind->AsString();
    if (const Value* note = Value(raw.values).Find("Note")) Note = note->AsString();
    return std::nullopt;
  }
};

// A file in memory that counts its loads and saves and fails on request.
struct MemoryFile {
  std::string text;
  int loads = 0;
  int saves = 0;
  std::optional<Error> loadFailure;
  std::optional<Error> saveFailure;
};

class MemoryPersistor : public Persistor {
 public:
  explicit MemoryPersistor(MemoryFile& file) : file_(file) {}
  bool Exists() const override { return true; }
  Status Load(DataInterface& data) override {
    // Counted before the failure check, so failed attempts show up too.
    ++file_.loads;
    if (file_.loadFailure) return file_.loadFailure;
    return data.Unmarshal(file_.text);
  }
  Status Save(DataInterface& data) override {
    ++file_.saves;
    // Leaves before Marshal(), so a failing save changes neither the text nor the data's raw map.
    if (file_.saveFailure) return file_.saveFailure;
    Result<std::string> text = data.Marshal();
    if (!text) return text.error();
    file_.text = *text;
    return std::nullopt;
  }

 private:
  // Not owned: the file must outlive the persistor. The fixture's member does, since the records
  // are locals of the test bodies.
  MemoryFile& file_;
};

class HostFileRecordTest : public ::testing::Test {
 protected:
  std::unique_ptr<HostFileRecord<NoteRecord>> Open(
      HostFileRecord<NoteRecord>::BeforeFullWrite beforeFullWrite = {}) {
    return std::make_unique<HostFileRecord<NoteRecord>>(
        NoteRecord(), std::make_unique<MemoryPersistor>(file_),
        [this](const Error& error) { errors_.push_back(error.Message()); },
        std::move(beforeFullWrite));
  }

  MemoryFile file_;
  std::vector<std::string> errors_;
};

TEST_F(HostFileRecordTest, LoadsOnceOnFirstUseAndNeverAgain) {
  file_.text = R"({"Kind": "memo", "Note": "first"})";
  auto record = Open();
  EXPECT_EQ(file_.loads, 0);  // nothing read yet

  EXPECT_EQ(record->Field(&NoteRecord::Note), "first");
  // Changed behind the record's back; the next read must still give the loaded value.
  file_.text = R"({"Kind": "memo", "Note": "changed by another process"})";
  EXPECT_EQ(record->Field(&NoteRecord::Note), "first");
  record->SetField(&NoteRecord::Kind, std::string("list"));
  EXPECT_EQ(file_.loads, 1);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(HostFileRecordTest, RawWritesKeepUnknownKeysAndFullWritesDropThem) {
  struct Case {
    const char* name;
    bool raw;
    const char* expected;
  };
  const Case cases[] = {
      {"raw write", true,
       "{\n  \"Extra\": [\n    1\n  ],\n  \"Kind\": \"memo\",\n  \"Note\": \"new\"\n}"},
      {"full write", false, "{\n  \"Kind\": \"memo (stamped)\",\n  \"Note\": \"new\"\n}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counters restart from zero for each case, so saves can be compared with 1.
    file_ = MemoryFile();
    file_.text = R"({"Kind": "memo", "Note": "old", "Extra": [1]})";
    int stamps = 0;
    auto record = Open([&stamps](NoteRecord& data) {
      ++stamps;
      data.Kind += " (stamped)";
    });
    if (c.raw) {
      record->SetRaw(&NoteRecord::Note, "Note", "new");
    } else {
      record->SetField(&NoteRecord::Note, std::string("new"));
    }
    EXPECT_EQ(file_.text, c.expected);
    EXPECT_EQ(file_.saves, 1);
    EXPECT_EQ(stamps, c.raw ? 0 : 1);  // only full writes call the hook
    EXPECT_EQ(record->Field(&NoteRecord::Note), "new");
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(HostFileRecordTest, ALoadFailureIsReportedOnceAndTheFileIsNotWritten) {
  file_.text = "not json";
  file_.loadFailure = Error("cannot read the file");
  auto record = Open();
  EXPECT_EQ(record->Field(&NoteRecord::Note), "");  // the initial values
  EXPECT_EQ(record->Get([](const NoteRecord& data) { return data.Kind; }), "");
  // Two reads but one message: the second read does not report the failed load again.
  EXPECT_EQ(errors_, std::vector<std::string>{"cannot read the file"});
  EXPECT_EQ(file_.saves, 0);
  EXPECT_EQ(file_.text, "not json");
}

TEST_F(HostFileRecordTest, ASaveFailureIsReportedAndTheChangeStaysInMemory) {
  file_.text = R"({"Kind": "memo", "Note": "old"})";
  file_.saveFailure = Error("disk full");
  auto record = Open();
  record->SetRaw(&NoteRecord::Note, "Note", "new");
  record->SetField(&NoteRecord::Kind, std::string("list"));
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces. Two entries show that both writes tried to save.
  EXPECT_EQ(errors_, (std::vector<std::string>{"disk full", "disk full"}));
  EXPECT_EQ(record->Field(&NoteRecord::Note), "new");
  EXPECT_EQ(record->Field(&NoteRecord::Kind), "list");
  EXPECT_EQ(file_.text, R"({"Kind": "memo", "Note": "old"})");
}

}  // namespace
}  // namespace sdk::tarvenn::configuration
