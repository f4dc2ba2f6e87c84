"""Horizon's administrator signs in while the broker cannot read onboarding projects: the set-up screen says the
project could not be read and keeps its writes off (go-live greyed); once the broker answers again, "Retry" reads
the project, the line goes and go-live can be pressed."""
from tevra_e2e import Run, check, log_in, main

ADMIN = "admin@horizon.demo.example"
READ_FAILED = ("The installation project could not be read. Editing, the strategy and go-live wait for it.")


def go_live(run, timeout=30):
    def lookup():
        # Below the checklist: out of view once the project's rows are read.
        found = [b for b in run.find_all("push button", None, showing=False)
                 if (b.name or "") in ("Go live", "Go live anyway")]
        return found[0] if found else None
    return run._wait(lookup, timeout, "the go-live button")


def scenario():
    with Run("sotra_setup_read_failed", size=(1280, 800), start_tevra=False) as run:
        run.start_server()
        run.control("POST", "/onboarding-reads", {"refuse": True})
        run.start()
        log_in(run, ADMIN)
        run.find("label", READ_FAILED, timeout=60)
        run.wait_server_log("/api/onboarding-project/horizon 503", timeout=30)
        check(not go_live(run).sensitive, "go-live can be pressed over a project that was never read")
        run.shot("read failed")

        run.control("POST", "/onboarding-reads", {"refuse": False})
        mark = run.server_log_size()
        run.click(run.find("push button", "Retry", timeout=20), step="retry")
        run.wait_server_log("/api/onboarding-project/horizon 200", timeout=30, since=mark)
        run.gone("label", READ_FAILED, timeout=30)
        run._wait(lambda: go_live(run).sensitive, 30, "go-live to be possible")
        run.shot("project read")


main(scenario)
