#pragma once

// Streams one XML part of a workbook through expat as it is inflated. No
// document type declaration is accepted (so no entity can expand), and
// names arrive split into namespace and local name.

#include <cstdint>
#include <string>
#include <string_view>

#include "roster_io/zip_package.h"

namespace roster_io::detail {

struct XmlName {
    std::string_view ns;     // the namespace URI, empty for none
    std::string_view local;  // the name without prefix
};

// Attributes as expat gives them: name, value, name, value, ..., null.
class XmlAttributes {
public:
    explicit XmlAttributes(const char** pairs) : pairs_(pairs) {}
    // The value of the attribute with this local name in a namespace that
    // ends with nsSuffix (empty: an attribute without namespace), or null.
    const char* Find(std::string_view local, std::string_view nsSuffix = {}) const;

private:
    const char** pairs_;
};

class XmlPartHandler {
public:
    virtual ~XmlPartHandler() = default;
    // Handlers may throw (ReadError): the parse stops and the error comes out of ParseXmlPart.
    virtual void Start(const XmlName& name, const XmlAttributes& attributes) = 0;
    virtual void End(const XmlName& name) = 0;
    virtual void Text(std::string_view text) = 0;
    // True once nothing more of the part is needed: the parse stops there.
    virtual bool Done() const { return false; }
};

// Parses the entry; throws ReadError kDamagedWorkbook for XML that is not
// well-formed (detail names the part and its line), kXmlDoctype, and what
// the package and the handler throw.
void ParseXmlPart(const ZipPackage& package, std::uint64_t entry, UnpackBudget& budget, XmlPartHandler& handler);

}  // namespace roster_io::detail
