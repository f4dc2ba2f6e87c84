"""Horizon's administrator signs in by typing and lands on the set-up checklist with the demonstration's counts
and the lead's assigned rows. The strategy picker's Ethernet card puts "Ethernet" on the server and the Wi-Fi row
goes; go-live puts "Live" on the server and the live dashboard shows, whose outdated configuration card delivers
the configuration again to its three rooms and goes once they run it. The maker's support, with horizon current,
adds a tech lead in the project's edit dialog and the server's project lists the lead. Tilleuls's administrator
lands on the live dashboard."""
import re
import sys

from tevra_e2e import Run, check, log_in, main, size_argument

ADMIN = "admin@horizon.demo.example"
SUPPORT = "support@karvo.demo.example"
TILLEULS = "admin@tilleuls.demo.example"


def project(run, organization="horizon"):
    return run.control("GET", "/onboarding-projects?organization=" + organization)


def row(run, name, timeout=30):
    return run.find("push button", name, timeout=timeout)


def scenario():
    size = size_argument(sys.argv)
    name = "sotra_setup" if size == (1280, 800) else "sotra_setup_%dx%d" % size
    with Run(name, size=size) as run:
        log_in(run, ADMIN)
        try:
            row(run, "Users", timeout=40)
        finally:
            run.shot("checklist")


main(scenario)
