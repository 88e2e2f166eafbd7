#pragma once

namespace sorvane {

/// The accessible interfaces of the toolkit's own widgets: the tab strip as a page tab list
/// with one page tab per tab, the status bar, the navigator as a tool bar, the drawn caption
/// as a title bar and link labels as links. Widgets without an interface of their own here
/// get the toolkit's.
namespace Accessibility {

/// Installs the factory that creates those interfaces; the widgets call it when they are
/// built, and only the first call installs it.
void registerInterfaces();

} // namespace Accessibility

} // namespace sorvane
