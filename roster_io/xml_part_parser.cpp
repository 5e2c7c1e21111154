/*
 * Feeds a ZIP entry to expat chunk by chunk and passes its elements and text on to an
 * XmlPartHandler. ParseXmlPart registers the callbacks, which reach the handler through one shared
 * ParseState that also records why a parse was stopped. After each XML_Parse call that state is
 * turned into an exception, an early end or a request for the next chunk.
 */
#include "roster_io/xml_part_parser.h"

#include <expat.h>

#include <cstring>
#include <exception>
#include <memory>

#include "roster_io/errors.h"

namespace roster_io::detail {
namespace {

constexpr char kNamespaceSeparator = '\x01';

// Expat joins URI and local name with the separator, a character XML 1.0 forbids in documents, so
// the first one found is the boundary: "urn:a\x01row" gives ns "urn:a" and local "row". Both views
// point into the given name and hold only as long as it does.
XmlName SplitName(const char* name) {
    const std::string_view whole(name);
    const std::size_t cut = whole.find(kNamespaceSeparator);
    if (cut == std::string_view::npos) return {{}, whole};
    return {whole.substr(0, cut), whole.substr(cut + 1)};
}

struct ParseState {
    XML_Parser parser;
    XmlPartHandler& handler;
    std::exception_ptr error;
    bool doctype = false;

    // Nothing may be thrown through expat's C frames: the error waits here.
    template <typename Step>
    void Guarded(Step&& step) {
        // Expat may still deliver an event after XML_StopParser, such as the end of an empty
        // element; after an error it is dropped here, so the first error is kept.
        if (error) return;
        try {
            step();
            if (handler.Done()) XML_StopParser(parser, XML_FALSE);
        } catch (...) {
            error = std::current_exception();
            XML_StopParser(parser, XML_FALSE);
        }
    }
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& state = *static_cast<ParseState*>(data);
    state.Guarded([&] { state.handler.Start(SplitName(name), XmlAttributes(attributes)); });
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
    auto& state = *static_cast<ParseState*>(data);
    state.Guarded([&] { state.handler.End(SplitName(name)); });
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto& state = *static_cast<ParseState*>(data);
    state.Guarded([&] { state.handler.Text(std::string_view(text, static_cast<std::size_t>(length))); });
}

void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto& state = *static_cast<ParseState*>(data);
    state.doctype = true;
    XML_StopParser(state.parser, XML_FALSE);
}

}  // namespace

const char* XmlAttributes::Find(std::string_view local, std::string_view nsSuffix) const {
    for (const char** pair = pairs_; pair[0] != nullptr; pair += 2) {
        const XmlName name = SplitName(pair[0]);
        if (name.local != local) continue;
        // With an empty suffix, Find("id") passes over an id that has a namespace.
        if (nsSuffix.empty() ? name.ns.empty() : (!name.ns.empty() && name.ns.ends_with(nsSuffix))) return pair[1];
    }
    return nullptr;
}

void ParseXmlPart(const ZipPackage& package, std::uint64_t entry, UnpackBudget& budget, XmlPartHandler& handler) {
    const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(
        XML_ParserCreateNS(nullptr, kNamespaceSeparator), XML_ParserFree);
    if (!parser) throw std::bad_alloc();
    ParseState state{parser.get(), handler, nullptr};
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    XML_SetStartDoctypeDeclHandler(parser.get(), OnDoctype);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    const std::string name = package.NameOf(entry);
    bool stopped = false;
    const auto checkStatus = [&](XML_Status status) {
        // The order matters: a handler's error, a doctype and Done() all make expat report
        // XML_ERROR_ABORTED, so the first two must be ruled out before an abort can mean an early
        // end.
        if (state.error) std::rethrow_exception(state.error);
        if (state.doctype) throw ReadError(ReadErrorCode::kXmlDoctype, 0, 0, 0, 0, name);
        if (status == XML_STATUS_ERROR) {
            if (XML_GetErrorCode(parser.get()) == XML_ERROR_ABORTED) {
                stopped = true;  // the handler has all it needs
                return;
            }
            throw ReadError(ReadErrorCode::kDamagedWorkbook, 0, 0, 0, 0,
                            name + "第" + std::to_string(XML_GetCurrentLineNumber(parser.get())) + "行的XML格式有误");
        }
    };
    package.Read(entry, budget, [&](std::string_view chunk) {
        checkStatus(XML_Parse(parser.get(), chunk.data(), static_cast<int>(chunk.size()), XML_FALSE));
        return !stopped;
    });
    // This final call tells expat that the input is complete, so a part that is empty or breaks
    // off inside an element is refused here.
    if (!stopped) checkStatus(XML_Parse(parser.get(), "", 0, XML_TRUE));
}

}  // namespace roster_io::detail
