#pragma once
// Lets the language library's templates hold the custom controls that no
// stock class can stand for: objects of class "CCheckableGroupBox" and
// "CGroupCollection" (with their controls inside, laid out by a sizer of
// their own), "CStaticLink" (label, url) and "CColourStatic" (label).
// Subclassed stock objects (subclass="CSmartEdit" on a wxTextCtrl, ...)
// need no handler. Safe to call more than once; call before loading such a
// template.
void RegisterControlsXmlHandlers();
