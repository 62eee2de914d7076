#pragma once

// Owns one expat parser.

// The system's expat is built with DTD support, which declares the amplification limits.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include <memory>
#include <type_traits>

namespace vantorell::xml {

struct ExpatParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

using ExpatParser = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ExpatParserDeleter>;

// A namespace-aware parser that reports names as "uri|local|prefix".
inline ExpatParser make_namespace_parser() {
    ExpatParser parser(XML_ParserCreateNS("UTF-8", '|'));
    if (parser) XML_SetReturnNSTriplet(parser.get(), 1);
    return parser;
}

}  // namespace vantorell::xml
