#pragma once
// Writing a page's edited paragraphs into its content. Paragraph edits change the engine's
// rich-text model of the page (its logical-structure analyser); the page shows them once they are
// written into the content stream. Every road that ends or refreshes text editing comes here.
class IPage;

namespace ParagraphCommit {

// Writes the edited and deleted paragraphs of the page's analyser into the page's content,
// brings the engine page up to date, lets undo records find their objects again and the view
// take up the new content. True when anything was written.
bool CommitPage(IPage* page);

}  // namespace ParagraphCommit
