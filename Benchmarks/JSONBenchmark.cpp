// Reading and writing JSON text: the engine's JSONRead and JSONWrite visitors beside RapidJSON used
// directly on the same text, and simdjson for parsing. Two documents: {"arr":[0,...,399999]}, an
// array of 400,000 integers, and a scene of 10,000 parts, each an object of strings, integers,
// vectors, colours, an array of weights and a nested object.
//
// The visitors run over RapidJSON, so RapidJSON's own in-place parse of the text (iterative, as
// the visitors parse) and its Writer streaming the same values are the direct bounds; the
// "Extract" readers also copy every value into the same structures the visitors read into, by
// name, and "DocumentAndWriter" builds RapidJSON's document of the values before printing it, as
// the visitors do. simdjson parses the text into its DOM, or reads it on demand into the structures. In-place
// parses first copy the text into a buffer kept across iterations; every reader pays that copy.
// Times are per document; the counter "bytes_per_second" is the text read or written.
// Allocators: the visitors through the engine's allocator set; RapidJSON's and simdjson's own
// buffers from glibc malloc (the benchmark programs' operator new).
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Modules/JSONSerialize/JSONRead.h"
#include "Modules/JSONSerialize/JSONWrite.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/MathTransfer.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

namespace
{
constexpr int kIntegers = 400000;
constexpr int kParts = 10000;

// The visitors' parse options, for RapidJSON's bound.
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag | rapidjson::kParseFullPrecisionFlag;
typedef rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                          rapidjson::kWriteNanAndInfFlag>
    Printer;

struct IntegerDocument
{
    std::vector<int32_t> arr;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(arr, "arr");
    }
};

struct PartChild
{
    core::string tag;
    double value = 0.0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tag, "tag");
        transfer.Transfer(value, "value");
    }
};

struct Part
{
    core::string name;
    int32_t id = 0;
    Vector3f position = Vector3f::zero;
    ColorRGBAf color;
    std::vector<float> weights;
    bool enabled = false;
    PartChild child;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(id, "id");
        transfer.Transfer(position, "position");
        transfer.Transfer(color, "color");
        transfer.Transfer(weights, "weights");
        transfer.Transfer(enabled, "enabled");
        transfer.Transfer(child, "child");
    }
};

struct SceneDocument
{
    std::vector<Part> parts;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(parts, "parts");
    }
};

IntegerDocument MakeIntegers()
{
    IntegerDocument document;
    document.arr.resize(kIntegers);
    for (int i = 0; i < kIntegers; ++i)
        document.arr[i] = i;
    return document;
}

SceneDocument MakeScene()
{
    std::mt19937 random(5);
    auto fraction = [&] { return float(random() % 10000) * 0.01f; };
    SceneDocument document;
    document.parts.resize(kParts);
    for (int i = 0; i < kParts; ++i)
    {
        Part& part = document.parts[i];
        part.name = core::string("part") + std::to_string(i).c_str();
        part.id = int32_t(random());
        part.position = Vector3f(fraction(), fraction(), fraction());
        part.color = ColorRGBAf(fraction(), fraction(), fraction(), 1.0f);
        part.weights = {fraction(), fraction(), fraction(), fraction()};
        part.enabled = (random() & 1) != 0;
        part.child.tag = (i % 3) == 0 ? "static" : "moving";
        part.child.value = double(random()) / 1024.0;
    }
    return document;
}

template <class Document>
std::string WriteText(Document& document)
{
    JSONWrite writer(kNoTransferInstructionFlags);
    document.Transfer(writer);
    core::string text;
    writer.OutputToString(text, false);
    return std::string(text.c_str(), text.size());
}

struct Texts
{
    IntegerDocument integers = MakeIntegers();
    SceneDocument scene = MakeScene();
    std::string integerText;
    std::string sceneText;
    simdjson::padded_string paddedIntegerText;
    simdjson::padded_string paddedSceneText;
};

Texts& GetTexts()
{
    static Texts texts = []
    {
        Texts made;
        made.integerText = WriteText(made.integers);
        made.sceneText = WriteText(made.scene);
        made.paddedIntegerText = simdjson::padded_string(made.integerText);
        made.paddedSceneText = simdjson::padded_string(made.sceneText);
        return made;
    }();
    return texts;
}

const std::string& TextOf(int document)
{
    return document == 0 ? GetTexts().integerText : GetTexts().sceneText;
}

void Label(benchmark::State& state, int document)
{
    state.SetLabel(document == 0 ? "400,000 integers" : "10,000 parts");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TextOf(document).size()));
}

// A buffer the in-place parses work in, refilled with the text before each parse.
struct InPlaceBuffer
{
    explicit InPlaceBuffer(const std::string& text) : text(text), bytes(text.size() + 1) {}
    char* Refill()
    {
        memcpy(bytes.data(), text.c_str(), text.size() + 1);
        return bytes.data();
    }
    const std::string& text;
    std::vector<char> bytes;
};

// Checks a read document against the one written, once, outside the timing.
bool SameIntegers(const IntegerDocument& read)
{
    return read.arr == GetTexts().integers.arr;
}
bool SameScene(const SceneDocument& read)
{
    const SceneDocument& scene = GetTexts().scene;
    if (read.parts.size() != scene.parts.size())
        return false;
    for (size_t i = 0; i < scene.parts.size(); ++i)
    {
        const Part& a = read.parts[i];
        const Part& b = scene.parts[i];
        if (a.name != b.name || a.id != b.id || a.position != b.position || a.color != b.color ||
            a.weights != b.weights || a.enabled != b.enabled || a.child.tag != b.child.tag ||
            a.child.value != b.child.value)
            return false;
    }
    return true;
}
// The document values written to the texts.
template <class Document>
Document& ValuesOf()
{
    if constexpr (std::is_same_v<Document, IntegerDocument>)
        return GetTexts().integers;
    else
        return GetTexts().scene;
}

template <class Document>
bool Same(const Document& read)
{
    if constexpr (std::is_same_v<Document, IntegerDocument>)
        return SameIntegers(read);
    else
        return SameScene(read);
}

// ----- Reading -----

template <class Document, int kDocument, bool kInPlace>
void BM_EngineJSONRead(benchmark::State& state)
{
    InPlaceBuffer buffer(TextOf(kDocument));
    Document document;
    for (auto _ : state)
    {
        const char* text = kInPlace ? buffer.Refill() : buffer.text.c_str();
        JSONRead reader(text, kNoTransferInstructionFlags, kInPlace);
        document.Transfer(reader);
        benchmark::DoNotOptimize(document);
    }
    if (!Same(document))
        state.SkipWithError("the document read differs from the one written");
    Label(state, kDocument);
}
BENCHMARK_TEMPLATE(BM_EngineJSONRead, IntegerDocument, 0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EngineJSONRead, IntegerDocument, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EngineJSONRead, SceneDocument, 1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EngineJSONRead, SceneDocument, 1, false)->Unit(benchmark::kMillisecond);

template <int kDocument>
void BM_RapidJSONInPlaceParse(benchmark::State& state)
{
    InPlaceBuffer buffer(TextOf(kDocument));
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.ParseInsitu<kParseFlags>(buffer.Refill());
        if (document.HasParseError())
            state.SkipWithError("parse error");
        benchmark::DoNotOptimize(document);
    }
    Label(state, kDocument);
}
BENCHMARK_TEMPLATE(BM_RapidJSONInPlaceParse, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RapidJSONInPlaceParse, 1)->Unit(benchmark::kMillisecond);

const rapidjson::Value* Member(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    rapidjson::Value::ConstMemberIterator found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

float FloatMember(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* value = Member(object, name);
    return value != nullptr && value->IsNumber() ? float(value->GetDouble()) : 0.0f;
}

void ExtractFromRapidJSON(const rapidjson::Value& root, IntegerDocument& document)
{
    const rapidjson::Value* array = Member(root, "arr");
    if (array == nullptr || !array->IsArray())
        return;
    document.arr.resize(array->Size());
    for (rapidjson::SizeType i = 0; i < array->Size(); ++i)
        document.arr[i] = (*array)[i].IsInt() ? (*array)[i].GetInt() : 0;
}

void ExtractFromRapidJSON(const rapidjson::Value& root, SceneDocument& document)
{
    const rapidjson::Value* parts = Member(root, "parts");
    if (parts == nullptr || !parts->IsArray())
        return;
    document.parts.resize(parts->Size());
    for (rapidjson::SizeType i = 0; i < parts->Size(); ++i)
    {
        const rapidjson::Value& object = (*parts)[i];
        Part& part = document.parts[i];
        if (const rapidjson::Value* name = Member(object, "name"); name != nullptr && name->IsString())
            part.name.assign(name->GetString(), name->GetStringLength());
        if (const rapidjson::Value* id = Member(object, "id"); id != nullptr && id->IsInt())
            part.id = id->GetInt();
        if (const rapidjson::Value* position = Member(object, "position"))
            part.position =
                Vector3f(FloatMember(*position, "x"), FloatMember(*position, "y"), FloatMember(*position, "z"));
        if (const rapidjson::Value* color = Member(object, "color"))
            part.color = ColorRGBAf(FloatMember(*color, "r"), FloatMember(*color, "g"), FloatMember(*color, "b"),
                                    FloatMember(*color, "a"));
        if (const rapidjson::Value* weights = Member(object, "weights"); weights != nullptr && weights->IsArray())
        {
            part.weights.resize(weights->Size());
            for (rapidjson::SizeType w = 0; w < weights->Size(); ++w)
                part.weights[w] = (*weights)[w].IsNumber() ? float((*weights)[w].GetDouble()) : 0.0f;
        }
        if (const rapidjson::Value* enabled = Member(object, "enabled"); enabled != nullptr && enabled->IsBool())
            part.enabled = enabled->GetBool();
        if (const rapidjson::Value* child = Member(object, "child"))
        {
            if (const rapidjson::Value* tag = Member(*child, "tag"); tag != nullptr && tag->IsString())
                part.child.tag.assign(tag->GetString(), tag->GetStringLength());
            if (const rapidjson::Value* value = Member(*child, "value"); value != nullptr && value->IsNumber())
                part.child.value = value->GetDouble();
        }
    }
}

template <class Document, int kDocument>
void BM_RapidJSONInPlaceParseAndExtract(benchmark::State& state)
{
    InPlaceBuffer buffer(TextOf(kDocument));
    Document read;
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.ParseInsitu<kParseFlags>(buffer.Refill());
        ExtractFromRapidJSON(document, read);
        benchmark::DoNotOptimize(read);
    }
    if (!Same(read))
        state.SkipWithError("the document read differs from the one written");
    Label(state, kDocument);
}
BENCHMARK_TEMPLATE(BM_RapidJSONInPlaceParseAndExtract, IntegerDocument, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RapidJSONInPlaceParseAndExtract, SceneDocument, 1)->Unit(benchmark::kMillisecond);

const simdjson::padded_string& PaddedTextOf(int document)
{
    return document == 0 ? GetTexts().paddedIntegerText : GetTexts().paddedSceneText;
}

template <int kDocument>
void BM_SimdjsonDOMParse(benchmark::State& state)
{
    const simdjson::padded_string& text = PaddedTextOf(kDocument);
    simdjson::dom::parser parser;
    for (auto _ : state)
    {
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS)
            state.SkipWithError("parse error");
        benchmark::DoNotOptimize(root);
    }
    Label(state, kDocument);
}
BENCHMARK_TEMPLATE(BM_SimdjsonDOMParse, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SimdjsonDOMParse, 1)->Unit(benchmark::kMillisecond);

float OnDemandFloat(simdjson::ondemand::object object, const char* name)
{
    double value = 0.0;
    return object[name].get_double().get(value) == simdjson::SUCCESS ? float(value) : 0.0f;
}

bool ExtractOnDemand(simdjson::ondemand::document& root, IntegerDocument& document)
{
    simdjson::ondemand::array array;
    if (root["arr"].get_array().get(array) != simdjson::SUCCESS)
        return false;
    document.arr.clear();
    for (simdjson::simdjson_result<simdjson::ondemand::value> element : array)
    {
        int64_t value = 0;
        if (element.get_int64().get(value) != simdjson::SUCCESS)
            return false;
        document.arr.push_back(int32_t(value));
    }
    return true;
}

bool ExtractOnDemand(simdjson::ondemand::document& root, SceneDocument& document)
{
    simdjson::ondemand::array parts;
    if (root["parts"].get_array().get(parts) != simdjson::SUCCESS)
        return false;
    size_t count = 0;
    for (simdjson::simdjson_result<simdjson::ondemand::value> element : parts)
    {
        simdjson::ondemand::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS)
            return false;
        if (count == document.parts.size())
            document.parts.emplace_back();
        Part& part = document.parts[count++];
        std::string_view name;
        if (object["name"].get_string().get(name) == simdjson::SUCCESS)
            part.name.assign(name.data(), name.size());
        int64_t id = 0;
        if (object["id"].get_int64().get(id) == simdjson::SUCCESS)
            part.id = int32_t(id);
        simdjson::ondemand::object position;
        if (object["position"].get_object().get(position) == simdjson::SUCCESS)
        {
            const float x = OnDemandFloat(position, "x");
            const float y = OnDemandFloat(position, "y");
            const float z = OnDemandFloat(position, "z");
            part.position = Vector3f(x, y, z);
        }
        simdjson::ondemand::object color;
        if (object["color"].get_object().get(color) == simdjson::SUCCESS)
        {
            const float r = OnDemandFloat(color, "r");
            const float g = OnDemandFloat(color, "g");
            const float b = OnDemandFloat(color, "b");
            const float a = OnDemandFloat(color, "a");
            part.color = ColorRGBAf(r, g, b, a);
        }
        simdjson::ondemand::array weights;
        if (object["weights"].get_array().get(weights) == simdjson::SUCCESS)
        {
            part.weights.clear();
            for (simdjson::simdjson_result<simdjson::ondemand::value> weight : weights)
            {
                double value = 0.0;
                part.weights.push_back(weight.get_double().get(value) == simdjson::SUCCESS ? float(value) : 0.0f);
            }
        }
        bool enabled = false;
        if (object["enabled"].get_bool().get(enabled) == simdjson::SUCCESS)
            part.enabled = enabled;
        simdjson::ondemand::object child;
        if (object["child"].get_object().get(child) == simdjson::SUCCESS)
        {
            std::string_view tag;
            if (child["tag"].get_string().get(tag) == simdjson::SUCCESS)
                part.child.tag.assign(tag.data(), tag.size());
            double value = 0.0;
            if (child["value"].get_double().get(value) == simdjson::SUCCESS)
                part.child.value = value;
        }
    }
    document.parts.resize(count);
    return true;
}

template <class Document, int kDocument>
void BM_SimdjsonOnDemandExtract(benchmark::State& state)
{
    const simdjson::padded_string& text = PaddedTextOf(kDocument);
    simdjson::ondemand::parser parser;
    Document read;
    for (auto _ : state)
    {
        simdjson::ondemand::document root;
        if (parser.iterate(text).get(root) != simdjson::SUCCESS || !ExtractOnDemand(root, read))
            state.SkipWithError("parse error");
        benchmark::DoNotOptimize(read);
    }
    if (!Same(read))
        state.SkipWithError("the document read differs from the one written");
    Label(state, kDocument);
}
BENCHMARK_TEMPLATE(BM_SimdjsonOnDemandExtract, IntegerDocument, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SimdjsonOnDemandExtract, SceneDocument, 1)->Unit(benchmark::kMillisecond);

// ----- Writing -----

template <class Document, int kDocument>
void BM_EngineJSONWrite(benchmark::State& state)
{
    Document& document = ValuesOf<Document>();
    core::string text;
    for (auto _ : state)
    {
        JSONWrite writer(kNoTransferInstructionFlags);
        document.Transfer(writer);
        writer.OutputToString(text, false);
        benchmark::DoNotOptimize(text.data());
    }
    if (std::string(text.c_str(), text.size()) != TextOf(kDocument))
        state.SkipWithError("the text differs");
    Label(state, kDocument);
}
BENCHMARK_TEMPLATE(BM_EngineJSONWrite, IntegerDocument, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EngineJSONWrite, SceneDocument, 1)->Unit(benchmark::kMillisecond);

void Print(Printer& printer, const IntegerDocument& document)
{
    printer.StartObject();
    printer.Key("arr");
    printer.StartArray();
    for (int32_t value : document.arr)
        printer.Int(value);
    printer.EndArray();
    printer.EndObject();
}

void Print(Printer& printer, const SceneDocument& document)
{
    printer.StartObject();
    printer.Key("parts");
    printer.StartArray();
    for (const Part& part : document.parts)
    {
        printer.StartObject();
        printer.Key("name");
        printer.String(part.name.c_str(), rapidjson::SizeType(part.name.size()));
        printer.Key("id");
        printer.Int(part.id);
        printer.Key("position");
        printer.StartObject();
        printer.Key("x");
        printer.Double(part.position.x);
        printer.Key("y");
        printer.Double(part.position.y);
        printer.Key("z");
        printer.Double(part.position.z);
        printer.EndObject();
        printer.Key("color");
        printer.StartObject();
        printer.Key("r");
        printer.Double(part.color.r);
        printer.Key("g");
        printer.Double(part.color.g);
        printer.Key("b");
        printer.Double(part.color.b);
        printer.Key("a");
        printer.Double(part.color.a);
        printer.EndObject();
        printer.Key("weights");
        printer.StartArray();
        for (float weight : part.weights)
            printer.Double(weight);
        printer.EndArray();
        printer.Key("enabled");
        printer.Bool(part.enabled);
        printer.Key("child");
        printer.StartObject();
        printer.Key("tag");
        printer.String(part.child.tag.c_str(), rapidjson::SizeType(part.child.tag.size()));
        printer.Key("value");
        printer.Double(part.child.value);
        printer.EndObject();
        printer.EndObject();
    }
    printer.EndArray();
    printer.EndObject();
}

template <class Document, int kDocument>
void BM_RapidJSONWriter(benchmark::State& state)
{
    const Document& document = ValuesOf<Document>();
    rapidjson::StringBuffer buffer;
    for (auto _ : state)
    {
        buffer.Clear();
        Printer printer(buffer);
        Print(printer, document);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    if (std::string(buffer.GetString(), buffer.GetSize()) != TextOf(kDocument))
        state.SkipWithError("the text differs");
    Label(state, kDocument);
}
BENCHMARK_TEMPLATE(BM_RapidJSONWriter, IntegerDocument, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RapidJSONWriter, SceneDocument, 1)->Unit(benchmark::kMillisecond);
// The visitors build a document before printing it: RapidJSON building its own document of the
// same values and printing it with Writer is the bound for that way of writing.
void Build(rapidjson::Document& document, const IntegerDocument& values)
{
    rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
    rapidjson::Value array(rapidjson::kArrayType);
    array.Reserve(rapidjson::SizeType(values.arr.size()), allocator);
    for (int32_t value : values.arr)
        array.PushBack(value, allocator);
    document.SetObject();
    document.AddMember("arr", array, allocator);
}

rapidjson::Value VectorObject(std::initializer_list<std::pair<const char*, float>> members,
                              rapidjson::Document::AllocatorType& allocator)
{
    rapidjson::Value object(rapidjson::kObjectType);
    for (const auto& member : members)
        object.AddMember(rapidjson::StringRef(member.first), double(member.second), allocator);
    return object;
}

void Build(rapidjson::Document& document, const SceneDocument& values)
{
    rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
    rapidjson::Value parts(rapidjson::kArrayType);
    parts.Reserve(rapidjson::SizeType(values.parts.size()), allocator);
    for (const Part& part : values.parts)
    {
        rapidjson::Value object(rapidjson::kObjectType);
        object.AddMember("name", rapidjson::Value(part.name.c_str(), rapidjson::SizeType(part.name.size()), allocator),
                         allocator);
        object.AddMember("id", part.id, allocator);
        object.AddMember(
            "position",
            VectorObject({{"x", part.position.x}, {"y", part.position.y}, {"z", part.position.z}}, allocator),
            allocator);
        object.AddMember(
            "color",
            VectorObject({{"r", part.color.r}, {"g", part.color.g}, {"b", part.color.b}, {"a", part.color.a}},
                         allocator),
            allocator);
        rapidjson::Value weights(rapidjson::kArrayType);
        for (float weight : part.weights)
            weights.PushBack(double(weight), allocator);
        object.AddMember("weights", weights, allocator);
        object.AddMember("enabled", part.enabled, allocator);
        rapidjson::Value child(rapidjson::kObjectType);
        child.AddMember("tag",
                        rapidjson::Value(part.child.tag.c_str(), rapidjson::SizeType(part.child.tag.size()), allocator),
                        allocator);
        child.AddMember("value", part.child.value, allocator);
        object.AddMember("child", child, allocator);
        parts.PushBack(object, allocator);
    }
    document.SetObject();
    document.AddMember("parts", parts, allocator);
}

template <class Document, int kDocument>
void BM_RapidJSONDocumentAndWriter(benchmark::State& state)
{
    const Document& values = ValuesOf<Document>();
    rapidjson::StringBuffer buffer;
    for (auto _ : state)
    {
        rapidjson::Document document;
        Build(document, values);
        buffer.Clear();
        Printer printer(buffer);
        document.Accept(printer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    if (std::string(buffer.GetString(), buffer.GetSize()) != TextOf(kDocument))
        state.SkipWithError("the text differs");
    Label(state, kDocument);
}
BENCHMARK_TEMPLATE(BM_RapidJSONDocumentAndWriter, IntegerDocument, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RapidJSONDocumentAndWriter, SceneDocument, 1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
