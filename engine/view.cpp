/*
 * Provides the GTK box that runs the application library and connects it with the plug-ins.
 * Construction loads the library but only posts its entry point, which leaves the program time to
 * register plug-ins first. The entry point gets the view as its Host and uses the app end of the
 * messenger, while registrars pass plug-ins the platform end and hand their objects to the view to
 * keep. A failed load posts no start and shows a label instead.
 */
#include "engine/view.h"

#include <dlfcn.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>

#include <iostream>

#include "base/async/scheduler.h"
#include "engine/host.h"
#include "engine/messenger.h"
#include "engine/project.h"

namespace engine {
namespace {

class GtkView;

// Forwards to the view it refers to and does not own it, so it must not be used after the view is
// gone. The forwarding bodies come after GtkView because they need its complete type.
class Registrar final : public PluginRegistrar {
 public:
  Registrar(GtkView& view, std::string name) : view_(view), name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  BinaryMessenger& messenger() override;
  GtkWidget* view() override;
  void keep(std::shared_ptr<void> plugin) override;

 private:
  GtkView& view_;
  std::string name_;
};

class GtkView final : public Gtk::Box, public View, public Host {
 public:
  GtkView(const Project& project, base::async::Scheduler& scheduler)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        scheduler_(scheduler),
        messenger_(scheduler),
        arguments_(project.entrypointArguments()),
        assets_(project.assetsPath()) {
    set_name("engineView");
    // Not focusable itself: a container that can take the focus keeps Tab for itself and never passes it to
    // the fields inside, so keyboard traversal of every screen would stop here.
    load(project.libraryPath());
  }

  // The posted start captures this, so it is cancelled before anything is torn down. Plug-ins are
  // dropped in the body, while messenger_ still exists, and one by one because the vector's own
  // destructor promises no order.
  ~GtkView() override {
    start_.cancel();
    while (!plugins_.empty()) plugins_.pop_back();  // last registered goes first
  }

  // View
  GtkWidget* widget() override { return Gtk::Widget::gobj(); }
  const std::optional<std::string>& loadError() const override { return loadError_; }
  const std::vector<std::string>& registeredPlugins() const override { return registered_; }
  BinaryMessenger& appMessenger() override { return messenger_.app(); }
  bool applicationStarted() const override { return started_; }

  std::unique_ptr<PluginRegistrar> registrarForPlugin(std::string_view name) override {
    // Names are recorded as they come, so registering one twice lists it twice and gives two
    // registrars.
    registered_.emplace_back(name);
    return std::make_unique<Registrar>(*this, std::string(name));
  }

  // Host
  const std::vector<std::string>& entrypointArguments() const override { return arguments_; }
  GtkContainer* container() override { return Gtk::Container::gobj(); }
  const std::filesystem::path& assetsPath() const override { return assets_; }
  BinaryMessenger& messenger() override { return messenger_.app(); }

  // The opposite end from messenger() above, which serves the application.
  BinaryMessenger& platformMessenger() { return messenger_.platform(); }
  // A shared_ptr<void> remembers the deleter of the type it was made from, so dropping it here
  // still runs the plug-in's own destructor.
  void keep(std::shared_ptr<void> plugin) { plugins_.push_back(std::move(plugin)); }

 private:
  // RTLD_NOW resolves the library's functions at once, so a missing one is reported here as a load
  // error and not in the middle of a later call.
  void load(const std::filesystem::path& library) {
    // Never unloaded: the library registers GTypes and static objects that must outlive the view.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
      // dlerror may return null, and appending a null pointer to a string is undefined.
      const char* why = dlerror();
      fail("Cannot load the application library " + library.string() + ": " + (why ? why : "unknown error"));
      return;
    }
    auto entry = reinterpret_cast<TevraAppMainFn>(dlsym(handle, kTevraAppMainSymbol));
    if (!entry) {
      fail("The application library " + library.string() + " has no entry point " + kTevraAppMainSymbol);
      return;
    }
    start_ = scheduler_.post([this, entry] {
      // Set before the entry runs, so applicationStarted() is true during the call and stays true
      // when the entry returns a failing status.
      started_ = true;
      if (const int status = entry(this); status != 0) {
        std::cerr << "The application's entry point failed with status " << status << std::endl;
      }
    });
  }

  void fail(std::string message) {
    std::cerr << message << std::endl;
    loadError_ = message;
    // Managed, so the box it is packed into destroys it.
    auto* label = Gtk::make_managed<Gtk::Label>(message);
    label->set_name("engineLoadError");
    label->set_line_wrap(true);
    label->set_selectable(true);
    label->get_style_context()->add_class("error");
    pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    // GTK 3 widgets start hidden, and showing the box alone would not show its child.
    label->show();
  }

  base::async::Scheduler& scheduler_;
  Messenger messenger_;
  // Copied, as is the assets path, so the Project need not outlive the constructor.
  std::vector<std::string> arguments_;
  std::filesystem::path assets_;
  std::optional<std::string> loadError_;
  std::vector<std::string> registered_;
  std::vector<std::shared_ptr<void>> plugins_;
  bool started_ = false;
  base::async::TimerHandle start_;
};

BinaryMessenger& Registrar::messenger() { return view_.platformMessenger(); }
GtkWidget* Registrar::view() { return view_.widget(); }
void Registrar::keep(std::shared_ptr<void> plugin) { view_.keep(std::move(plugin)); }

}  // namespace

void View::prepare(const Project& project) {
  // The same flags as the view's own load, which then finds the library loaded and bound.
  void* handle = dlopen(project.libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    // Reading the error clears it, so a later dlerror call does not report this one.
    dlerror();
    return;
  }
  if (auto early = reinterpret_cast<TevraAppPrepareFn>(dlsym(handle, kTevraAppPrepareSymbol))) {
    early();
  } else {
    dlerror();  // a library without it is started by its main entry alone
  }
}

View* View::create(const Project& project) { return create(project, base::async::Scheduler::current()); }

View* View::create(const Project& project, base::async::Scheduler& scheduler) {
  // Sets up gtkmm's type wrappers, which must exist before the first gtkmm widget is constructed.
  Gtk::Main::init_gtkmm_internals();  // the program itself is plain GTK
  return Gtk::make_managed<GtkView>(project, scheduler);
}

}  // namespace engine
