// Build-time tool: compresses files with gzip and writes a C++ source file
// that holds the compressed bytes and the asset names.
//
//   embed_assets OUTPUT.cpp NAMESPACE [--entries NAME]... NAME=PATH...
//
// The output defines `std::span<const sdk::resources::EmbeddedAsset>
// NAMESPACE::EmbeddedAssets()`, in the order the assets were given. The
// compression is deterministic: the gzip header carries no file name and a
// zero modification time, so the same input always gives the same bytes.
//
// Each asset named by --entries must be a message catalogue; its entries are
// also written out as read here, so that the program can use them without
// inflating and parsing the asset (`std::span<const
// sdk::resources::EmbeddedCatalogue> NAMESPACE::EmbeddedCatalogues()`).
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

bool readFile(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool gzip(const std::string& input, std::string& output) {
  z_stream stream{};
  // 15 window bits plus 16 selects the gzip wrapper; without deflateSetHeader
  // zlib writes a header with no name and a zero time.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return false;
  }
  output.resize(deflateBound(&stream, input.size()) + 32);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());
  int status = deflate(&stream, Z_FINISH);
  output.resize(stream.total_out);
  deflateEnd(&stream);
  return status == Z_STREAM_END;
}

struct Entry {
  std::string id;
  std::string translation;
};

// The entries of a catalogue, in file order, as the program reads them: an
// array of objects, each with a text "id" and a "translation" that is a text,
// null or absent (an entry without a text translation is left out). Other
// keys are ignored. Nothing for anything else.
std::optional<std::vector<Entry>> readCatalogue(const std::string& contents) {
  const nlohmann::json document = nlohmann::json::parse(contents, nullptr, false);
  if (document.is_discarded() || !document.is_array()) return std::nullopt;
  std::vector<Entry> entries;
  for (const nlohmann::json& entry : document) {
    if (!entry.is_object()) return std::nullopt;
    const auto id = entry.find("id");
    if (id == entry.end() || !id->is_string()) return std::nullopt;
    const auto translation = entry.find("translation");
    if (translation == entry.end() || translation->is_null()) continue;
    if (!translation->is_string()) return std::nullopt;
    entries.push_back({id->get<std::string>(), translation->get<std::string>()});
  }
  return entries;
}

// `text` as a C++ string literal; every byte outside printable ASCII as a
// three-digit octal escape, so that no escape can swallow what follows.
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    }
  }
  return out + '"';
}

// Writes the entries of catalogue number `index` as one text and a table of
// offsets into it (no pointers, so nothing to relocate when the program
// starts). A translation equal to its id shares the id's bytes.
void writeEntries(std::ostringstream& source, std::size_t index,
                  const std::vector<Entry>& entries) {
  std::string text;
  std::vector<std::uint32_t> offsets;
  for (const Entry& entry : entries) {
    offsets.push_back(static_cast<std::uint32_t>(text.size()));
    text += entry.id;
    if (entry.translation != entry.id) {
      offsets.push_back(static_cast<std::uint32_t>(text.size()));
      text += entry.translation;
    } else {
      offsets.push_back(offsets.back());
    }
  }
  source << "constexpr char kText" << index << "[] =";
  if (text.empty()) source << " \"\"";
  for (std::size_t start = 0; start < text.size(); start += 64) {
    source << "\n    " << literal(text.substr(start, 64));
  }
  // A catalogue without entries still gets a table (an array cannot be
  // empty), of which it uses nothing.
  source << ";\n\nconstexpr sdk::resources::EmbeddedEntry kEntries" << index << "[] = {\n";
  if (entries.empty()) source << "    {0, 0, 0, 0},\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    source << "    {" << offsets[2 * i] << ", " << entries[i].id.size() << ", "
           << offsets[2 * i + 1] << ", " << entries[i].translation.size() << "},\n";
  }
  source << "};\n\n";
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: embed_assets OUTPUT.cpp NAMESPACE [--entries NAME]... NAME=PATH...\n");
    return 2;
  }
  const std::string outputPath = argv[1];
  const std::string nameSpace = argv[2];

  std::ostringstream source;
  source << "// Generated by embed_assets. Do not edit.\n"
         << "#include <span>\n\n"
         << "#include \"sdk/resources/embedded_asset.h\"\n"
         << "#include \"sdk/resources/embedded_catalogue.h\"\n\n"
         << "namespace " << nameSpace << " {\n\nnamespace {\n\n";
  std::vector<std::string> names;
  std::set<std::string> withEntries;
  std::vector<std::pair<std::string, std::size_t>> catalogues;  // name, entry count
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--entries" && i + 1 < argc) {
      withEntries.insert(argv[++i]);
      continue;
    }
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) {
      std::fprintf(stderr, "embed_assets: expected NAME=PATH, got %s\n", argument.c_str());
      return 2;
    }
    const std::string name = argument.substr(0, equals);
    const std::string path = argument.substr(equals + 1);
    std::string contents;
    std::string compressed;
    if (!readFile(path, contents)) {
      std::fprintf(stderr, "embed_assets: cannot read %s\n", path.c_str());
      return 1;
    }
    if (!gzip(contents, compressed)) {
      std::fprintf(stderr, "embed_assets: cannot compress %s\n", path.c_str());
      return 1;
    }
    source << "// " << name << ": " << contents.size() << " bytes, " << compressed.size()
           << " compressed.\n"
           << "constexpr unsigned char kAsset" << names.size() << "[] = {";
    for (std::size_t j = 0; j < compressed.size(); ++j) {
      if (j % 16 == 0) source << "\n   ";
      source << ' ' << static_cast<unsigned>(static_cast<unsigned char>(compressed[j])) << ',';
    }
    source << "\n};\n\n";
    if (withEntries.erase(name) != 0) {
      const std::optional<std::vector<Entry>> entries = readCatalogue(contents);
      if (!entries) {
        std::fprintf(stderr,
                     "embed_assets: %s is not a catalogue (an array of id/translation texts)\n",
                     path.c_str());
        return 1;
      }
      writeEntries(source, catalogues.size(), *entries);
      catalogues.push_back({name, entries->size()});
    }
    names.push_back(name);
  }
  if (!withEntries.empty()) {
    std::fprintf(stderr, "embed_assets: --entries %s names no asset\n",
                 withEntries.begin()->c_str());
    return 2;
  }
  if (!names.empty()) {
    source << "constexpr sdk::resources::EmbeddedAsset kAssets[] = {\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
      source << "    {R\"(" << names[i] << ")\", kAsset" << i << "},\n";
    }
    source << "};\n\n";
  }
  if (!catalogues.empty()) {
    source << "constexpr sdk::resources::EmbeddedCatalogue kCatalogues[] = {\n";
    for (std::size_t i = 0; i < catalogues.size(); ++i) {
      source << "    {R\"(" << catalogues[i].first << ")\", {kText" << i << ", sizeof kText" << i
             << " - 1}, {kEntries" << i << ", " << catalogues[i].second << "}},\n";
    }
    source << "};\n\n";
  }
  source << "}  // namespace\n\n"
         << "std::span<const sdk::resources::EmbeddedAsset> EmbeddedAssets() { return "
         << (names.empty() ? "{}" : "kAssets") << "; }\n\n"
         << "std::span<const sdk::resources::EmbeddedCatalogue> EmbeddedCatalogues() { return "
         << (catalogues.empty() ? "{}" : "kCatalogues") << "; }\n";
  source << "\n}  // namespace " << nameSpace << "\n";

  // Rewrite the output only when it changes, so an unchanged catalogue
  // recompiles nothing.
  std::string previous;
  if (readFile(outputPath, previous) && previous == source.str()) return 0;
  std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
  out << source.str();
  out.close();
  if (!out) {
    std::fprintf(stderr, "embed_assets: cannot write %s\n", outputPath.c_str());
    return 1;
  }
  return 0;
}
