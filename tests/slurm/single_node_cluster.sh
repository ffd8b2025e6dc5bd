#!/bin/bash
# Starts a single-node Slurm cluster in a temporary directory (munge,
# slurmctld, slurmd from Debian's packages, installed when missing), for
# the cluster tests. Source it: it defines start_cluster and stop_cluster
# and exports SLURM_CONF. stop_cluster ends every daemon it started, by
# process id.

cluster_dir=""
cluster_pids=()

start_cluster() {
  if ! command -v slurmctld >/dev/null || ! command -v munged >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y slurmctld slurmd slurm-client munge \
      >/dev/null || return 1
  fi
  cluster_dir=$(mktemp -d /tmp/kalvorin-slurm.XXXXXX)
  local host
  host=$(hostname -s)
  mkdir -p "$cluster_dir"/{munge-key,munge-run,state,spool,log}
  chmod 700 "$cluster_dir/munge-key"
  chmod 755 "$cluster_dir/munge-run"
  mungekey -c -k "$cluster_dir/munge-key/munge.key" >/dev/null 2>&1 || return 1
  local socket=$cluster_dir/munge-run/munge.socket
  munged -F -f --key-file="$cluster_dir/munge-key/munge.key" --socket="$socket" \
    --pid-file="$cluster_dir/munge-run/munged.pid" --log-file="$cluster_dir/log/munged.log" \
    --seed-file="$cluster_dir/munge-run/seed" >>"$cluster_dir/log/daemons.out" 2>&1 &
  cluster_pids+=($!)
  local node
  node=$(slurmd -C | head -n 1)
  cat > "$cluster_dir/slurm.conf" <<CONF
ClusterName=kalvorin
SlurmctldHost=$host
SlurmUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
# Cores and memory are what a task takes: tasks that ask for a part of the
# node's memory share the node instead of running one after another.
SelectTypeParameters=CR_Core_Memory
ReturnToService=2
MailProg=/bin/true
StateSaveLocation=$cluster_dir/state
SlurmdSpoolDir=$cluster_dir/spool
SlurmctldLogFile=$cluster_dir/log/slurmctld.log
SlurmdLogFile=$cluster_dir/log/slurmd.log
SlurmctldPidFile=$cluster_dir/slurmctld.pid
SlurmdPidFile=$cluster_dir/slurmd.pid
$node State=UNKNOWN
PartitionName=debug Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF=$cluster_dir/slurm.conf
  local tries=0
  until [ -S "$socket" ]; do
    tries=$((tries + 1)); [ $tries -gt 100 ] && return 1; sleep 0.1
  done
  slurmctld -D -i -f "$SLURM_CONF" >>"$cluster_dir/log/daemons.out" 2>&1 &
  cluster_pids+=($!)
  slurmd -D -f "$SLURM_CONF" >>"$cluster_dir/log/daemons.out" 2>&1 &
  cluster_pids+=($!)
  tries=0
  until sinfo -h -o %t 2>/dev/null | grep -q idle; do
    tries=$((tries + 1)); [ $tries -gt 300 ] && return 1; sleep 0.1
  done
}

stop_cluster() {
  local pid
  for pid in "${cluster_pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${cluster_pids[@]}"; do wait "$pid" 2>/dev/null; done
  cluster_pids=()
  [ -n "$cluster_dir" ] && rm -rf "$cluster_dir"
  cluster_dir=""
}
