// Decoding a long scaling history (the answer of history-show) four ways,
// on bodies of 10,000 and 100,000 records (3.1 and 31 MB):
//   GenericTree    the generic tree, then records (the decoding before the
//                  direct reader);
//   NlohmannSax    nlohmann's SAX events into one reused record;
//   Simdjson       simdjson's On-Demand API into one reused record (built
//                  when simdjson is installed);
//   DirectReader   the project's reader (json/scan.h) into one reused
//                  record, as HistoryPage reads a page.
// Each reports the bytes read per second and `held_KiB`, the memory the
// decoding holds beyond the body while it runs (resident set growth while
// its state is alive).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

#include "as/plugin/models/history.h"
#include "as/plugin/models/history_page.h"
#include "sdk/common/json/decode.h"
#include "sdk/common/json/scan.h"

#ifdef AS_BENCH_SIMDJSON
#include <simdjson.h>
#endif

namespace {

namespace json = sdk::common::json;
using as::plugin::models::HistoryRecord;
using as::plugin::models::HistoryResponse;
using as::plugin::models::Trigger;

// The body the benchmarks of whole processes serve: `count` records of a
// memory rule, every seventh one failed.
std::string historyBody(int count) {
  constexpr std::int64_t kStart = 1736942400000;
  std::string body = R"({"data": [)";
  for (int i = 0; i < count; ++i) {
    const std::int64_t begin = kStart - static_cast<std::int64_t>(count - i) * 60000;
    const bool failed = i % 7 == 0;
    char record[512];
    std::snprintf(record, sizeof record,
                  R"(%s{"startTime": %lld, "endTime": %lld, "status": "%s", "errorCode": "%s", )"
                  R"("instancesBefore": %d, "instancesAfter": %d, "scheduleType": "", )"
                  R"("timezone": "", "trigger": {"breachDuration": 120, "metrics": "Memory", )"
                  R"("threshold": 80, "thresholdType": "upper", "triggerType": "MetricRule"}})",
                  i == 0 ? "" : ", ", static_cast<long long>(begin),
                  static_cast<long long>(begin + 30000), failed ? "FAILED" : "COMPLETED",
                  failed ? "CF-AppMemoryQuotaExceeded" : "", 1 + i % 5, 1 + (i + 1) % 5);
    body += record;
  }
  body += R"(], "timestamp": 1736942400000})";
  // Room for simdjson's padding, so that no benchmark copies the body.
  body.reserve(body.size() + 64);
  return body;
}

const std::string& bodyOf(int count) {
  static const std::string tenThousand = historyBody(10000);
  static const std::string hundredThousand = historyBody(100000);
  return count == 10000 ? tenThousand : hundredThousand;
}

// Resident set in KiB now.
long residentKiB() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * 4;
}

// Runs `decode(body, held)`, which returns the number of records and calls
// held() while its decoded state is alive, and reports the figures.
template <class Decode>
void measureDecoding(benchmark::State& state, Decode&& decode) {
  const std::string& body = bodyOf(static_cast<int>(state.range(0)));
  std::size_t records = 0;
  long heldKiB = 0;
  for (auto _ : state) {
    const long before = residentKiB();
    records = decode(body, [&] { heldKiB = std::max(heldKiB, residentKiB() - before); });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.counters["records"] = static_cast<double>(records);
  state.counters["held_KiB"] = static_cast<double>(heldKiB);
}

// Sets field `index` of `record` to `value` when the field has that type.
template <class Record, class Value>
void setField(Record& record, int index, const Value& value) {
  int at = 0;
  auto field = [&](std::string_view, auto& member, json::FieldOption = json::FieldOption::kNone) {
    if (at++ != index) return;
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>, Value>) member = value;
  };
  Record::JsonFields(record, field);
}

void BM_GenericTree(benchmark::State& state) {
  measureDecoding(state, [](const std::string& body, auto&& held) {
    auto tree = json::ParseFirst(body);
    auto history = json::DecodeValue<HistoryResponse>(*tree);
    held();
    return history->Data->size();
  });
}
BENCHMARK(BM_GenericTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Records at depth 3 (top object, data array, record), triggers at depth 4.
class HistorySax : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t value) override { return set(std::int64_t{value}); }
  bool number_unsigned(number_unsigned_t value) override {
    return set(static_cast<std::int64_t>(value));
  }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t& value) override { return set(value); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override {
    ++depth_;
    if (depth_ == 3) record_ = HistoryRecord{};
    return true;
  }
  bool key(string_t& key) override {
    if (depth_ == 3) index_ = json::FieldKeysOf<HistoryRecord>().Find(key);
    if (depth_ == 4) index_ = json::FieldKeysOf<Trigger>().Find(key);
    return true;
  }
  bool end_object() override {
    if (depth_-- == 3) ++records_;
    return true;
  }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }
  std::size_t Records() const { return records_; }

 private:
  template <class Value>
  bool set(const Value& value) {
    if (depth_ == 3) setField(record_, index_, value);
    if (depth_ == 4) setField(record_.Trigger, index_, value);
    return true;
  }
  int depth_ = 0;
  int index_ = -1;
  HistoryRecord record_;
  std::size_t records_ = 0;
};

void BM_NlohmannSax(benchmark::State& state) {
  measureDecoding(state, [](const std::string& body, auto&& held) {
    HistorySax sax;
    nlohmann::json::sax_parse(body.data(), body.data() + body.size(), &sax,
                              nlohmann::json::input_format_t::json, false);
    held();
    return sax.Records();
  });
}
BENCHMARK(BM_NlohmannSax)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef AS_BENCH_SIMDJSON
template <class Record, class Object>
bool readMembers(Record& record, Object object) {
  for (auto member : object) {
    std::string_view key;
    if (member.unescaped_key().get(key)) return false;
    const int index = json::FieldKeysOf<Record>().Find(key);
    if (index < 0) continue;
    auto value = member.value();
    simdjson::ondemand::json_type type;
    if (value.type().get(type)) return false;
    if (type == simdjson::ondemand::json_type::number) {
      std::int64_t number = 0;
      if (value.get_int64().get(number)) return false;
      setField(record, index, number);
    } else if (type == simdjson::ondemand::json_type::string) {
      std::string_view text;
      if (value.get_string().get(text)) return false;
      setField(record, index, std::string(text));
    } else if (type == simdjson::ondemand::json_type::object) {
      if constexpr (std::is_same_v<Record, HistoryRecord>) {
        simdjson::ondemand::object trigger;
        if (value.get_object().get(trigger) || !readMembers(record.Trigger, trigger)) return false;
      }
    }
  }
  return true;
}

void BM_Simdjson(benchmark::State& state) {
  measureDecoding(state, [](const std::string& body, auto&& held) {
    simdjson::ondemand::parser parser;
    auto document =
        parser.iterate(simdjson::padded_string_view(body.data(), body.size(), body.capacity()));
    std::size_t records = 0;
    HistoryRecord record;
    for (auto member : document.get_object()) {
      std::string_view key;
      if (member.unescaped_key().get(key) || key != "data") continue;
      for (auto element : member.value().get_array()) {
        record = HistoryRecord{};
        simdjson::ondemand::object object;
        if (element.get_object().get(object) || !readMembers(record, object)) break;
        ++records;
      }
    }
    held();
    return records;
  });
}
BENCHMARK(BM_Simdjson)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

void BM_DirectReader(benchmark::State& state) {
  measureDecoding(state, [&state](const std::string& body, auto&& held) {
    as::plugin::models::HistoryStream stream;
    stream.Data.visit = [](const HistoryRecord& record) { benchmark::DoNotOptimize(&record); };
    if (!json::ScanFirst(body, stream)) state.SkipWithError("the reader gave up");
    held();
    return stream.Data.size;
  });
}
BENCHMARK(BM_DirectReader)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
