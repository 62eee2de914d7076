// Builds a Document from expat's events. Expat reports each event's byte position in the
// source; text ranges are closed by the next markup event, so a run of character data,
// references and CDATA sections becomes one text node covering all of it as written.

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <new>

#include "svg/xml/expat_parser.h"
#include "svg/xml/start_tag_scanner.h"
#include "svg/xml/xml_document.h"

namespace vantorell::xml {

namespace {

constexpr char NAME_SEPARATOR = '|';
// XML_Parse takes an int length.
constexpr std::size_t MAX_CHUNK = std::size_t{1} << 30;
// Expat expands nested entity references recursively, one stack frame set per level, and a
// chain of some ten thousand entities overflows the stack. The nesting depth is at most the
// number of entities that refer to others, so bounding that number keeps every expansion
// shallow; real faces declare a handful of entities at most.
constexpr std::size_t MAX_REFERRING_ENTITIES = 1000;
// Expat refuses entity expansions that amplify the input more than a hundredfold once they
// pass this many bytes (its default is 8 MiB). Real faces declare a few short entities at
// most; faces that blow a few hundred bytes up into megabytes are refused early.
constexpr unsigned long long AMPLIFICATION_THRESHOLD = 1024 * 1024;

// Whether an entity's replacement text refers to another general entity ("&name;"; a
// character reference starts "&#").
bool refers_to_entity(std::string_view replacement) {
    for (std::size_t i = replacement.find('&'); i != std::string_view::npos;
         i = replacement.find('&', i + 1)) {
        if (i + 1 < replacement.size() && replacement[i + 1] != '#') return true;
    }
    return false;
}

struct SplitName {
    std::string_view namespace_uri;
    std::string_view local_name;
};

// Expat's "uri|local|prefix" form ("local" without a namespace, "uri|local" without a
// prefix). Expat refuses a namespace URI that holds the separator, so the split is exact.
SplitName split_name(std::string_view name) {
    const auto first = name.find(NAME_SEPARATOR);
    if (first == std::string_view::npos) return SplitName{{}, name};
    const std::string_view rest = name.substr(first + 1);
    return SplitName{name.substr(0, first), rest.substr(0, rest.find(NAME_SEPARATOR))};
}

}  // namespace

class DocumentBuilder {
public:
    DocumentBuilder(std::string_view source, XML_Parser parser)
        : source_(source), parser_(parser) {
        Node root;
        root.kind = NodeKind::Root;
        root.range = SourceRange{0, source.size()};
        doc_.nodes_.push_back(std::move(root));
        doc_.subtree_end_.push_back(0);
        open_.push_back(0);
    }

    void install() {
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &on_start, &on_end);
        XML_SetCharacterDataHandler(parser_, &on_characters);
        XML_SetCdataSectionHandler(parser_, &on_start_cdata, &on_end_cdata);
        XML_SetCommentHandler(parser_, &on_comment);
        XML_SetProcessingInstructionHandler(parser_, &on_processing_instruction);
        XML_SetDoctypeDeclHandler(parser_, &on_start_doctype, &on_end_doctype);
        XML_SetEntityDeclHandler(parser_, &on_entity_declaration);
    }

    const std::optional<std::string>& failure() const { return failure_; }

    Document finish() && {
        doc_.subtree_end_[0] = static_cast<NodeId>(doc_.nodes_.size());
        return std::move(doc_);
    }

private:
    std::size_t position() const {
        const XML_Index index = XML_GetCurrentByteIndex(parser_);
        return index < 0 ? 0 : std::min(static_cast<std::size_t>(index), source_.size());
    }
    std::size_t event_end() const {
        const int count = XML_GetCurrentByteCount(parser_);
        return std::min(position() + static_cast<std::size_t>(std::max(count, 0)), source_.size());
    }

    NodeId append(Node node) {
        if (doc_.nodes_.size() >= NO_NODE) throw std::length_error("too many nodes");
        const auto id = static_cast<NodeId>(doc_.nodes_.size());
        const NodeId parent = open_.back();
        node.parent = parent;
        Node& p = doc_.nodes_[parent];
        if (p.last_child == NO_NODE) {
            p.first_child = id;
        } else {
            doc_.nodes_[p.last_child].next_sibling = id;
        }
        p.last_child = id;
        doc_.nodes_.push_back(std::move(node));
        doc_.subtree_end_.push_back(id + 1);
        return id;
    }

    void close_text() {
        if (open_text_ == NO_NODE) return;
        doc_.nodes_[open_text_].range.end = std::max(position(), doc_.nodes_[open_text_].range.start);
        open_text_ = NO_NODE;
    }

    Node& text_node() {
        if (open_text_ == NO_NODE) {
            Node node;
            node.kind = NodeKind::Text;
            node.range = SourceRange{position(), position()};
            open_text_ = append(std::move(node));
        }
        return doc_.nodes_[open_text_];
    }

    void start_element(const XML_Char* name, const XML_Char** atts) {
        close_text();
        const std::size_t start = position();
        const std::size_t end = event_end();
        const std::string_view tag = source_.substr(start, end - start);
        // An element written by an entity reference has no start tag of its own here.
        const bool written = tag.starts_with('<');
        std::vector<SourceRange> value_ranges;
        if (written) value_ranges = scan_attribute_value_ranges(tag, start);

        Node node;
        node.kind = NodeKind::Element;
        node.range = SourceRange{start, end};
        node.from_reference = !written;
        const SplitName split = split_name(name);
        node.namespace_uri = split.namespace_uri;
        node.local_name = split.local_name;

        // Only the attributes written in the tag; DTD defaults are not part of the face.
        const auto specified = static_cast<std::size_t>(XML_GetSpecifiedAttributeCount(parser_)) / 2;
        const bool mapped = written && value_ranges.size() == specified;
        node.attributes.reserve(specified);
        for (std::size_t i = 0; i < specified; ++i) {
            const SplitName att_split = split_name(atts[2 * i]);
            Attribute attribute;
            // An attribute without a place in the source gets an empty range at the
            // element's start, which no splice can mistake for a value.
            attribute.value_range = mapped ? value_ranges[i] : SourceRange{start, start};
            attribute.namespace_uri = att_split.namespace_uri;
            attribute.local_name = att_split.local_name;
            attribute.value = atts[2 * i + 1];
            node.attributes.push_back(std::move(attribute));
        }
        open_.push_back(append(std::move(node)));
    }

    void end_element() {
        close_text();
        const NodeId id = open_.back();
        open_.pop_back();
        Node& node = doc_.nodes_[id];
        node.range.end = std::max(event_end(), node.range.start);
        doc_.subtree_end_[id] = static_cast<NodeId>(doc_.nodes_.size());
    }

    void characters(const XML_Char* s, int len) {
        text_node().text.append(s, static_cast<std::size_t>(len));
    }

    void comment(const XML_Char* data) {
        if (in_doctype_) return;
        close_text();
        Node node;
        node.kind = NodeKind::Comment;
        node.range = SourceRange{position(), event_end()};
        node.text = data;
        append(std::move(node));
    }

    void processing_instruction(const XML_Char* target, const XML_Char* data) {
        if (in_doctype_) return;
        close_text();
        Node node;
        node.kind = NodeKind::ProcessingInstruction;
        node.range = SourceRange{position(), event_end()};
        node.local_name = target;
        node.text = data;
        append(std::move(node));
    }

    void entity_declaration(const XML_Char* name, bool parameter, const XML_Char* value,
                            int length) {
        // External entities are never loaded, and parameter entities are never expanded.
        if (parameter || value == nullptr) return;
        const std::string_view replacement(value, static_cast<std::size_t>(std::max(length, 0)));
        doc_.entities_.emplace(name, replacement);
        if (!refers_to_entity(replacement)) return;
        if (++referring_entities_ > MAX_REFERRING_ENTITIES) {
            fail(fmt::format("more than {} entities refer to other entities at line {}, column {}",
                             MAX_REFERRING_ENTITIES, XML_GetCurrentLineNumber(parser_),
                             XML_GetCurrentColumnNumber(parser_) + 1));
        }
    }

    // Expat is C: nothing may be thrown through it, so a failure stops the parser instead.
    template <class F>
    static void guarded(void* user, F&& f) {
        auto* self = static_cast<DocumentBuilder*>(user);
        if (self->failure_) return;
        try {
            f(*self);
        } catch (const std::bad_alloc&) {
            self->fail("out of memory");
        } catch (const std::exception& e) {
            self->fail(e.what());
        }
    }
    void fail(std::string message) {
        failure_ = std::move(message);
        XML_StopParser(parser_, XML_FALSE);
    }

    static void XMLCALL on_start(void* u, const XML_Char* name, const XML_Char** atts) {
        guarded(u, [&](DocumentBuilder& b) { b.start_element(name, atts); });
    }
    static void XMLCALL on_end(void* u, const XML_Char*) {
        guarded(u, [&](DocumentBuilder& b) { b.end_element(); });
    }
    static void XMLCALL on_characters(void* u, const XML_Char* s, int len) {
        guarded(u, [&](DocumentBuilder& b) { b.characters(s, len); });
    }
    static void XMLCALL on_start_cdata(void* u) {
        guarded(u, [&](DocumentBuilder& b) { b.text_node(); });
    }
    static void XMLCALL on_end_cdata(void*) {}
    static void XMLCALL on_comment(void* u, const XML_Char* data) {
        guarded(u, [&](DocumentBuilder& b) { b.comment(data); });
    }
    static void XMLCALL on_processing_instruction(void* u, const XML_Char* target,
                                                  const XML_Char* data) {
        guarded(u, [&](DocumentBuilder& b) { b.processing_instruction(target, data); });
    }
    static void XMLCALL on_start_doctype(void* u, const XML_Char*, const XML_Char*,
                                         const XML_Char*, int) {
        static_cast<DocumentBuilder*>(u)->in_doctype_ = true;
    }
    static void XMLCALL on_end_doctype(void* u) {
        static_cast<DocumentBuilder*>(u)->in_doctype_ = false;
    }
    static void XMLCALL on_entity_declaration(void* u, const XML_Char* name, int parameter,
                                              const XML_Char* value, int length, const XML_Char*,
                                              const XML_Char*, const XML_Char*, const XML_Char*) {
        guarded(u, [&](DocumentBuilder& b) {
            b.entity_declaration(name, parameter != 0, value, length);
        });
    }

    std::string_view source_;
    XML_Parser parser_;
    Document doc_;
    std::vector<NodeId> open_;  // the open elements, root first
    NodeId open_text_ = NO_NODE;
    bool in_doctype_ = false;
    std::size_t referring_entities_ = 0;
    std::optional<std::string> failure_;
};

Result<Document> Document::parse(std::string_view text) {
    ExpatParser parser = make_namespace_parser();
    if (!parser) return make_error("out of memory");
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser.get(),
                                                            AMPLIFICATION_THRESHOLD);
    DocumentBuilder builder(text, parser.get());
    builder.install();

    std::size_t offset = 0;
    do {
        const std::size_t chunk = std::min(text.size() - offset, MAX_CHUNK);
        const bool last = offset + chunk == text.size();
        const XML_Status status = XML_Parse(parser.get(), text.data() + offset,
                                            static_cast<int>(chunk), last ? XML_TRUE : XML_FALSE);
        if (builder.failure()) return make_error(*builder.failure());
        if (status != XML_STATUS_OK) {
            const XML_Error code = XML_GetErrorCode(parser.get());
            return make_error(fmt::format("{} at line {}, column {}", XML_ErrorString(code),
                                          XML_GetCurrentLineNumber(parser.get()),
                                          XML_GetCurrentColumnNumber(parser.get()) + 1));
        }
        offset += chunk;
    } while (offset < text.size());
    return std::move(builder).finish();
}

}  // namespace vantorell::xml
