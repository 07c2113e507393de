// The embedded view designs are generated next to this file's object by dtm_embed_designs; this source
// keeps the library non-empty while no view has a design yet.
namespace views {
int ViewDesignsLibraryAnchor = 0;
} // namespace views
